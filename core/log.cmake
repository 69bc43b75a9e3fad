# Log model and outcome checks.
target_sources(core PRIVATE
)
