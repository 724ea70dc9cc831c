# `make release`: build/release/Vantorel-VERSION.zip for players (tools/make_release.sh), built with
# the Windows tree so that every test run checks the archive it would ship.
set(VT_RELEASE_DIR ${CMAKE_SOURCE_DIR}/build/release)
set(VT_RELEASE_NAME Vantorel-${PROJECT_VERSION})
add_custom_command(
  OUTPUT ${VT_RELEASE_DIR}/${VT_RELEASE_NAME}.zip ${VT_RELEASE_DIR}/${VT_RELEASE_NAME}.asi.debug
  COMMAND ${CMAKE_SOURCE_DIR}/tools/make_release.sh ${CMAKE_OBJCOPY} $<TARGET_FILE:Vantorel>
    $<TARGET_FILE:vantorel_cfg> ${CMAKE_SOURCE_DIR}/docs/players-readme.txt ${PROJECT_VERSION} ${VT_RELEASE_DIR}
  DEPENDS Vantorel vantorel_cfg ${CMAKE_SOURCE_DIR}/docs/players-readme.txt ${CMAKE_SOURCE_DIR}/tools/make_release.sh
  VERBATIM)
add_custom_target(release ALL DEPENDS ${VT_RELEASE_DIR}/${VT_RELEASE_NAME}.zip)
