target_sources(monitor PRIVATE
)
