target_sources(velbo_boardkit PRIVATE
)
