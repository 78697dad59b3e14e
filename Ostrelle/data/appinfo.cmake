# The application's identity and endpoints, fixed at build time.
set(VELBO_APP_IDENTIFIER "app.velbo.quay" CACHE STRING "Application identifier (the settings domain of an installed build)")
set(VELBO_FORMER_APP_IDENTIFIER "app.velbo.ostrelle" CACHE STRING "Application identifier of an earlier release (a settings domain carried over on a first start)")
set(VELBO_SERVICE_ROOT "https://api.velbo.app" CACHE STRING "Departures service root (an HTTPS origin)")
set(VELBO_UPDATE_FEED "" CACHE STRING "Software-update feed address (empty: no updates)")
set(VELBO_CRASH_ENDPOINT "" CACHE STRING "Crash-report endpoint (empty: no crash reports)")
set(VELBO_BUILD_NUMBER "1" CACHE STRING "Build number")
configure_file(${CMAKE_CURRENT_LIST_DIR}/AppInfo.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/AppInfo.h @ONLY)
