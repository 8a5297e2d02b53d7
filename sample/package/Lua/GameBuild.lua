-- Which scripts are running: the packaged ones, or the ones a patch brought.
return "packaged"
