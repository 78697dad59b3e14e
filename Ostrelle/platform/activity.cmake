# The user's presence (blanked displays, lock, session, wake) from logind and
# the screen savers over D-Bus, and its fake.
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
target_sources(velbo_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ActivityObserver.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/DBusActivityObserver.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/DBusActivityObserver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeActivityObserver.h
)
target_link_libraries(velbo_platform PUBLIC Qt6::DBus)
