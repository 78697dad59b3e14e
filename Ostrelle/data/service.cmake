target_sources(velbo_data PRIVATE
)
