-- The binding layer's own scripts, run when a script state starts.
require "Beat"
require "Wait"
