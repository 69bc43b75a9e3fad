# Fuzz target of the log decoder.
