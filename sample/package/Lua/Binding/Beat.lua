-- Per-frame beats. The host's frame driver fires UpdateBeat(deltaTime, unscaledDeltaTime) every
-- frame, LateUpdateBeat() after all per-frame updates and FixedUpdateBeat(fixedDeltaTime) every
-- physics step. Listeners added during a fire run from the next fire on.
local Beat = {}
Beat.__index = Beat

function Beat.New(name)
    return setmetatable({ name = name, list = {}, dirty = false }, Beat)
end

-- Adds fn (called as fn(obj, ...) when obj is given, else fn(...)); gives a handle for Remove.
function Beat:Add(fn, obj)
    assert(type(fn) == "function", "Beat:Add needs a function")
    local handle = { fn = fn, obj = obj }
    local list = self.list
    list[#list + 1] = handle
    return handle
end

function Beat:Remove(handle)
    if handle and not handle.removed then
        handle.removed = true
        self.dirty = true
    end
end

function Beat:Count()
    local n = 0
    for _, h in ipairs(self.list) do
        if not h.removed then n = n + 1 end
    end
    return n
end

function Beat:Clear()
    for _, h in ipairs(self.list) do h.removed = true end
    self.list = {}
    self.dirty = false
end

function Beat:Fire(a, b)
    if self.dirty then
        local kept = {}
        for _, h in ipairs(self.list) do
            if not h.removed then kept[#kept + 1] = h end
        end
        self.list = kept
        self.dirty = false
    end
    local list = self.list
    for i = 1, #list do
        local h = list[i]
        if not h.removed then
            if h.obj ~= nil then h.fn(h.obj, a, b) else h.fn(a, b) end
        end
    end
end

UpdateBeat = Beat.New("UpdateBeat")
LateUpdateBeat = Beat.New("LateUpdateBeat")
FixedUpdateBeat = Beat.New("FixedUpdateBeat")

return Beat
