# CMake's Darwin rules ask the build machine's macOS (sw_vers) for its version
# and enable run paths (@rpath install names, -rpath) from 10.5 on. A cross
# build has no macOS to ask; every target of this project runs on 10.12 or
# later.
set(CMAKE_SHARED_LIBRARY_RUNTIME_C_FLAG "-Wl,-rpath,")
set(CMAKE_SHARED_LIBRARY_RUNTIME_CXX_FLAG "-Wl,-rpath,")
