# The window's pictures are built into the plug-in by settings/window_pictures.S (.incbin, found
# through the source tree on the include path). The assembler's dependency files do not name
# included binaries, so the object is made to depend on them here.
file(GLOB VT_WINDOW_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.bmp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/settings/window_pictures.S PROPERTIES
  OBJECT_DEPENDS "${VT_WINDOW_PICTURES}")
