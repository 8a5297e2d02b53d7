#include "update/ConfirmBox.h"

#include "engine/core/Log.h"

#include "engine/core/Types.h"
#include "update/LanguageModel.h"

namespace HostFramework {

void ConfirmBox::SetConfirmBoxInfo(const std::string& title, const std::string& body, Action onConfirm,
                                   Action onCancel, const std::optional<std::string>& confirmWord,
                                   const std::optional<std::string>& cancelWord) {
    if (auto* t = Title.get()) t->text = title;
    if (auto* t = Body.get()) t->text = body;
    // Only a word that is not given falls back to the table; an empty string that is given is
    // shown as it is.
    if (auto* t = TextConfirm.get()) t->text = confirmWord ? *confirmWord : LanguageModel::Instance().GetTextByID("confirm");
    if (auto* t = TextCancel.get()) t->text = cancelWord ? *cancelWord : LanguageModel::Instance().GetTextByID("cancel");
    Engine::Log::Info("ConfirmBox: " + title + ": " + body);
    gameObject()->SetActive(true);
    Arm(ButtonConfirm.get(), std::move(onConfirm));
    Arm(ButtonCancel.get(), std::move(onCancel));
}

// An empty action hides its button, which is how a caller gets a box with a single choice.
void ConfirmBox::Arm(Engine::UI::Button* button, Action action) {
    if (!button) return;
    button->gameObject()->SetActive(static_cast<bool>(action));
    if (!action) return;
    // The box closes before the action runs: an action that at once shows the box again (a retry
    // that fails straight away) must leave that new box on the screen.
    Engine::Ref<ConfirmBox> self(this);
    // Hide also empties both buttons' listener lists. Run after the action, it would strip the
    // listeners of a box the action had just shown. The box is looked up at the click, and the
    // action runs even if it is gone.
    button->onClick.AddListener([self, action = std::move(action)] {
        if (auto* box = self.get()) box->Hide();
        action();
    });
}

void ConfirmBox::Hide() { gameObject()->SetActive(false); }

// An inactive parent also makes this false, even while the box's own object is switched on.
bool ConfirmBox::IsShown() const { return gameObject() && gameObject()->activeInHierarchy(); }

void ConfirmBox::OnDisable() {
    if (auto* b = ButtonConfirm.get()) b->onClick.RemoveAllListeners();
    if (auto* b = ButtonCancel.get()) b->onClick.RemoveAllListeners();
}

namespace {
const bool registered = [] {
    Engine::Types::Register<ConfirmBox>("HostFramework.ConfirmBox")
        .Field("ButtonsGroup", &ConfirmBox::ButtonsGroup)
        .Field("ButtonConfirm", &ConfirmBox::ButtonConfirm)
        .Field("ButtonCancel", &ConfirmBox::ButtonCancel)
        .Field("Title", &ConfirmBox::Title)
        .Field("Body", &ConfirmBox::Body)
        .Field("TextConfirm", &ConfirmBox::TextConfirm)
        .Field("TextCancel", &ConfirmBox::TextCancel);
    return true;
}();
}  // namespace

}  // namespace HostFramework
