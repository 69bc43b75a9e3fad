# One target per decoder.
