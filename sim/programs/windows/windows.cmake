# The host simulator as a Windows program: build/win32/vantorel-sim.exe, the same simulator sources as
# the Linux build (and the same program as build/linux32/vantorel-crosscheck) with the Windows side
# of the operating-system files (sim/host/*_windows.cpp). It loads Vantorel.asi from its
# own folder with LoadLibraryA, so start-up runs from DllMain under the system's loader, and the
# plug-in calls the system's VirtualProtect, GetModuleHandleA, GetKeyState and MoveFileExA.
# The soak and the fuzz corpus's trace program are built on the same launcher
# (build/win32/vantorel-soak.exe, build/win32/vantorel-corpus-trace.exe) for the Wine tests.
#
# The launcher is based at 0x400000 without relocations, so the loader maps it there or not at all;
# its first section (host_range.S) is 0x401000..0x9FFFFF, uninitialised, and its own code and data
# start at 0xA00000. The header page 0x400000 is the launcher's PE header.
file(GLOB VT_WIN_SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/host/*.cpp
  ${CMAKE_SOURCE_DIR}/sim/world/*.cpp ${CMAKE_SOURCE_DIR}/sim/draw/*.cpp)
# The Linux side of the operating-system files stays out; the programs are the cross-check program
# and the tests' (the demo, sim/programs/demo/, is Linux-only and adds host behaviour of its own).
list(FILTER VT_WIN_SIM_SOURCES EXCLUDE REGEX "_linux\\.cpp$")

# Built once for every program on the launcher; an object library, so that every module's layers and
# stages are linked in.
add_library(vantorel_sim_win_objects OBJECT ${CMAKE_SOURCE_DIR}/sim/programs/windows/host_range.S ${VT_WIN_SIM_SOURCES})
set(VT_WIN_SIM_FLAGS -msse2 -mfpmath=sse -mincoming-stack-boundary=2 $<$<COMPILE_LANGUAGE:CXX>:${VT_WARNINGS}>)
target_include_directories(vantorel_sim_win_objects PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(vantorel_sim_win_objects PRIVATE ${VT_WIN_SIM_FLAGS})
# Next to the launcher, as an ASI loader finds plug-ins in the game's folder; so is the other plug-in
# the tests load beside it (sim/neighbour/).
target_compile_definitions(vantorel_sim_win_objects PRIVATE VT_PLUGIN_PATH="Vantorel.asi"
  VT_NEIGHBOUR_PATH="Neighbour.asi")
add_library(Neighbour SHARED ${CMAKE_SOURCE_DIR}/sim/neighbour/neighbour.cpp)
target_include_directories(Neighbour PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(Neighbour PRIVATE -mincoming-stack-boundary=2 ${VT_WARNINGS})
set_target_properties(Neighbour PROPERTIES PREFIX "" SUFFIX ".asi"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(Neighbour PRIVATE -static-libgcc -static-libstdc++)
# Debian's stb headers (libstb-dev) are plain C and serve the Windows build too; only their folder is
# made visible, not the rest of /usr/include.
if(EXISTS /usr/include/stb)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/sim-include)
  file(CREATE_LINK /usr/include/stb ${CMAKE_BINARY_DIR}/sim-include/stb SYMBOLIC)
  target_include_directories(vantorel_sim_win_objects SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/sim-include)
endif()

# A simulator program on the launcher: `name` is its file name (without .exe), the rest its own sources.
function(vt_windows_simulator target name)
  add_executable(${target} $<TARGET_OBJECTS:vantorel_sim_win_objects> ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${VT_WIN_SIM_FLAGS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++
    -Wl,--image-base,0x400000 -Wl,--disable-dynamicbase -Wl,--disable-reloc-section
    -Wl,--section-start=.hostimg=0x401000 -Wl,-Ttext=0xA00000)
  add_dependencies(${target} Vantorel Neighbour)
endfunction()

file(GLOB VT_WIN_CROSSCHECK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/programs/crosscheck/*.cpp)
vt_windows_simulator(vantorel_sim_win vantorel-sim ${VT_WIN_CROSSCHECK_SOURCES})
vt_windows_simulator(vantorel_soak_win vantorel-soak
  ${CMAKE_SOURCE_DIR}/tests/soak/soak_main.cpp ${CMAKE_SOURCE_DIR}/tests/soak/file_obstacles.cpp)
vt_windows_simulator(vantorel_corpus_trace_win vantorel-corpus-trace
  ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus_trace_main.cpp ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_case.cpp)
# Vantorel beside the other plug-in, and beside a second copy of itself, under the Windows loader
# (Wine.Coexist).
vt_windows_simulator(vantorel_coexist_win vantorel-coexist ${CMAKE_SOURCE_DIR}/tests/coexist/coexist_main.cpp
  ${CMAKE_SOURCE_DIR}/tests/coexist/coexist_session.cpp ${CMAKE_SOURCE_DIR}/tests/coexist/copies_session.cpp)
# Vantorel against the host's page protections under the Windows loader (Wine.Pages).
vt_windows_simulator(vantorel_pages_win vantorel-pages ${CMAKE_SOURCE_DIR}/tests/pages/main_windows.cpp
  ${CMAKE_SOURCE_DIR}/tests/pages/page_checks.cpp)
# What the plug-in costs a frame under a Windows loader (`make bench-wine`).
vt_windows_simulator(vantorel_frame_bench_win vantorel-frame-bench ${CMAKE_SOURCE_DIR}/bench/frame_bench.cpp)
