#include "engine/ui/RightToLeft.h"

#include <unicode/ubidi.h>
#include <unicode/unistr.h>
#include <unicode/ushape.h>

#include <memory>
#include <vector>

#include "engine/ui/Text.h"
#include "engine/util/Utf8.h"

namespace Engine::UI {

namespace {

// Lets unique_ptr free the ICU object on every return path.
struct BidiCloser {
    void operator()(UBiDi* b) const { ubidi_close(b); }
};

// One line: letters shaped in logical order, then reordered for display.
std::string FixLine(const std::string& line, RightToLeft::Digits digits) {
    if (line.empty()) return line;
    const icu::UnicodeString in = icu::UnicodeString::fromUTF8(line);
    // Shaping picks the joined letter forms while the text is still in logical order, where
    // neighbours are known. The length may change, as lam and alef merge into one character. The
    // digit options convert either way between European and Arabic-Indic digits.
    const uint32_t options = U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK |
                             (digits == RightToLeft::Digits::ArabicIndic ? U_SHAPE_DIGITS_EN2AN | U_SHAPE_DIGIT_TYPE_AN
                                                                         : U_SHAPE_DIGITS_AN2EN | U_SHAPE_DIGIT_TYPE_AN);
    UErrorCode status = U_ZERO_ERROR;
    // Without a buffer this call only measures, so an overflow status is the expected outcome. On
    // a real failure, here or below, the line is returned unchanged.
    const int32_t need = u_shapeArabic(in.getBuffer(), in.length(), nullptr, 0, options, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return line;
    std::vector<UChar> shaped(size_t(need) + 1);
    // ICU calls do nothing when handed a failed status, so the overflow must be cleared first.
    status = U_ZERO_ERROR;
    const int32_t len = u_shapeArabic(in.getBuffer(), in.length(), shaped.data(), need + 1, options, &status);
    if (U_FAILURE(status)) return line;

    std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_openSized(len, 0, &status));
    if (U_FAILURE(status)) return line;
    // The first strongly directional character sets the line's direction; a line with none, such
    // as digits alone, is taken as right to left.
    ubidi_setPara(bidi.get(), shaped.data(), len, UBIDI_DEFAULT_RTL, nullptr, &status);
    if (U_FAILURE(status)) return line;
    std::vector<UChar> visual(size_t(len) + 1);
    // Mirroring swaps paired signs such as brackets, so they still enclose their text after
    // reordering.
    const int32_t vlen = ubidi_writeReordered(bidi.get(), visual.data(), len + 1, UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &status);
    if (U_FAILURE(status)) return line;
    std::string out;
    icu::UnicodeString(visual.data(), vlen).toUTF8String(out);
    return out;
}

std::string FixLines(const std::vector<std::string>& lines, RightToLeft::Digits digits) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += FixLine(lines[i], digits);
    }
    return out;
}

}  // namespace

// One character from the tested Arabic ranges is enough. The Arabic percent sign U+066A does not
// count by itself, and neither do Hebrew letters.
bool RightToLeft::IsRightToLeft(const std::string& text) {
    std::vector<char32_t> cps;
    DecodeUtf8(text, cps);
    for (char32_t c : cps)
        if ((c >= 0x0600 && c <= 0x06FF && c != 0x066A) || (c >= 0xFE70 && c <= 0xFEFF)) return true;
    return false;
}

// The piece after the last break is added even when empty, so a trailing line break survives.
std::string RightToLeft::Fix(const std::string& text, Digits digits) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) lines.push_back(text.substr(from, nl - from));
    lines.push_back(text.substr(from));
    return FixLines(lines, digits);
}

// Wrapping has to come first: reordering a whole paragraph and then breaking it would put its end
// on the top line. The wrapped breaks become real ones in the result.
std::string RightToLeft::Fix(const Text& textComp, Digits digits) {
    return FixLines(textComp.WrappedLines(), digits);
}

}  // namespace Engine::UI
