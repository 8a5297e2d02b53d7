// Material properties as the scripts address them: by name or by the id PropertyToID gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LuaTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace {

class MaterialBinding : public LuaTest::ScriptTest {};

TEST_F(MaterialBinding, ANumberThatIsNoPropertyIdIsAScriptError) {
    auto m = std::make_shared<Engine::Material>(nullptr, "m");
    state->SetGlobal("m", m.get());
    EXPECT_EQ(Eval("local id = Engine.Shader.PropertyToID('_Glow') m:SetFloat(id, 2) return m:GetFloat('_Glow')").AsNumber(), 2);
    EXPECT_EQ(Eval("m:SetInt(-7, 3) return m:GetInt(-7)").AsNumber(), 3);
    for (const char* id : {"1e300", "-1e300", "0/0", "math.huge", "-math.huge", "2^31", "-2^31 - 1", "1.5"}) {
        SCOPED_TRACE(id);
        for (const char* call : {"m:SetFloat(%s, 1)", "m:GetFloat(%s)", "m:HasProperty(%s)"}) {
            std::string code = std::string("return pcall(function() ") + call + " end)";
            code.replace(code.find("%s"), 2, id);
            auto r = state->DoString(code);
            ASSERT_EQ(r.size(), 2u) << code;
            EXPECT_FALSE(r[0].AsBool()) << code;
            EXPECT_NE(r[1].AsText().find("property id"), std::string::npos) << code << ": " << r[1].AsText();
        }
    }
}

}  // namespace
