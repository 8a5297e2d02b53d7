#pragma once
// The script binding layer: states, values, references, calls and class registration.
#include "lua/Call.h"
#include "lua/Chunk.h"
#include "lua/Class.h"
#include "lua/Core.h"
#include "lua/Ref.h"
#include "lua/ScriptFiles.h"
#include "lua/Stack.h"
#include "lua/State.h"
#include "lua/Value.h"
