# Tests of the log model and outcome checks.
