#pragma once
// A boot state that the boot screen's buttons reach through `Self::Instance` while it is current.
#include "app/Proc.h"

namespace HostFramework {

template <class Self>
class ProcWithInstance : public Proc {
public:
    // The state that is current, from its onBegin to its onEnd.
    static inline Self* Instance = nullptr;

    ~ProcWithInstance() override { Release(); }
    // A state overriding these calls them first.
    void onBegin() override {
        self_ = static_cast<Self*>(this);
        Instance = self_;
    }
    void onEnd() override { Release(); }

private:
    // Compares with the pointer taken while the state was whole: the destructor must not cast.
    void Release() {
        if (self_ && Instance == self_) Instance = nullptr;
    }
    Self* self_ = nullptr;
};

}  // namespace HostFramework
