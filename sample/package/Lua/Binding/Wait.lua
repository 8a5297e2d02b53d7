-- Waits for script coroutines. Each wait runs as a routine of the script host's component and
-- resumes the coroutine when it is over; closing the host stops them all.
--   Wait.Start(fn, ...)      runs fn as a coroutine (errors of its first run are raised)
--   Wait.Seconds(s)          scaled game time
--   Wait.Frames(n)           n frames (1 when omitted)
--   Wait.FixedSteps(n)       n physics steps (1 when omitted)
--   Wait.Handle(h)           until the host handle h (a job, a load, a request) is done
local native = BindingNative
local running, yield = coroutine.running, coroutine.yield

Wait = {}

-- However the coroutine goes on (the host at the end of the wait, or the script itself earlier),
-- Woke ends the wait, so the host never resumes it for that wait later.
local function await(kind, amount)
    local co = running()
    if co == nil then error("Wait needs a coroutine (use Wait.Start)", 3) end
    native.Wait(kind, amount, co)
    return native.Woke(co, yield())
end

function Wait.Seconds(s) return await(0, s) end
function Wait.Frames(n) return await(1, n or 1) end
function Wait.FixedSteps(n) return await(2, n or 1) end
function Wait.Handle(h) return await(3, h) end

function Wait.Start(fn, ...)
    local co = coroutine.create(fn)
    local ok, err = coroutine.resume(co, ...)
    if not ok then error(err, 2) end
    return co
end

return Wait
