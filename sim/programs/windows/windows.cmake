# The host simulator as a Windows program: build/win32/vantorel-sim.exe, the same simulator sources as
# the Linux build (and the same program as build/linux32/vantorel-crosscheck) with the Windows side
# of the operating-system files (sim/host/*_windows.cpp). It loads Vantorel.asi from its
# own folder with LoadLibraryA, so start-up runs from DllMain under the system's loader, and the
# plug-in calls the system's VirtualProtect, GetModuleHandleA, GetKeyState and MoveFileExA.
#
# The launcher is based at 0x400000 without relocations, so the loader maps it there or not at all;
# its first section (host_range.S) is 0x401000..0x9FFFFF, uninitialised, and its own code and data
# start at 0xA00000. The header page 0x400000 is the launcher's PE header.
file(GLOB VT_WIN_SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/host/*.cpp
  ${CMAKE_SOURCE_DIR}/sim/world/*.cpp ${CMAKE_SOURCE_DIR}/sim/draw/*.cpp)
# The Linux side of the operating-system files stays out; the program is the cross-check program
# (the demo, sim/programs/demo/, is Linux-only and adds host behaviour of its own).
list(FILTER VT_WIN_SIM_SOURCES EXCLUDE REGEX "_linux\\.cpp$")

# The simulated host, compiled once for every program on the launcher.
add_library(vantorel_sim_win_objects OBJECT ${CMAKE_CURRENT_LIST_DIR}/host_range.S ${VT_WIN_SIM_SOURCES})
target_include_directories(vantorel_sim_win_objects PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(vantorel_sim_win_objects PUBLIC -msse2 -mfpmath=sse -mincoming-stack-boundary=2
  $<$<COMPILE_LANGUAGE:CXX>:${VT_WARNINGS}>)
# Next to the launcher, as an ASI loader finds plug-ins in the game's folder.
target_compile_definitions(vantorel_sim_win_objects PUBLIC VT_PLUGIN_PATH="Vantorel.asi")
# Debian's stb headers (libstb-dev) are plain C and serve the Windows build too; only their folder is
# made visible, not the rest of /usr/include.
if(EXISTS /usr/include/stb)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/sim-include)
  file(CREATE_LINK /usr/include/stb ${CMAKE_BINARY_DIR}/sim-include/stb SYMBOLIC)
  target_include_directories(vantorel_sim_win_objects SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/sim-include)
endif()

# A simulator program on the launcher, from the program's own sources: based at 0x400000 without
# relocations, the host range its first section, its own code and data from 0xA00000.
function(vt_windows_sim_program target output)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE vantorel_sim_win_objects)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++
    -Wl,--image-base,0x400000 -Wl,--disable-dynamicbase -Wl,--disable-reloc-section
    -Wl,--section-start=.hostimg=0x401000 -Wl,-Ttext=0xA00000)
  add_dependencies(${target} Vantorel)
endfunction()

vt_windows_sim_program(vantorel_sim_win vantorel-sim ${CMAKE_SOURCE_DIR}/sim/programs/crosscheck/main.cpp
  ${CMAKE_SOURCE_DIR}/sim/programs/crosscheck/run.cpp)
# What the plug-in costs a frame under a Windows loader (`make bench-wine`).
vt_windows_sim_program(vantorel_frame_bench_win vantorel-frame-bench ${CMAKE_SOURCE_DIR}/bench/frame_bench.cpp)
