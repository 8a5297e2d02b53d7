#pragma once
// Right-to-left text for a toolkit that lays characters out left to right: Arabic letters take their
// contextual (presentation) forms, each line is put in display order, and digits are written in Latin
// or Arabic-Indic form.
#include <string>

namespace Engine::UI {

class Text;

class RightToLeft {
public:
    enum class Digits { Latin, ArabicIndic };

    // Whether the text holds an Arabic letter: U+0600..U+06FF except the percent sign U+066A, or an
    // Arabic presentation form B (U+FE70..U+FEFF).
    static bool IsRightToLeft(const std::string& text);
    // Shaped, in display order, line by line at the "\n"s.
    static std::string Fix(const std::string& text, Digits digits);
    // The text of `textComp` the same way, its lines cut where the graphic wraps it at its width.
    static std::string Fix(const Text& textComp, Digits digits);
};

}  // namespace Engine::UI
