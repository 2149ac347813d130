# What `cmake --install <build> --prefix <p>` puts under <p>: the program
# (bin/luntar98), the library's public headers (include/luntar98/), the
# static layers the library is made of (lib/libl98_*.a) and a CMake package
# (lib/cmake/luntar98/) whose target luntar98::luntar98 brings the header
# folder and every layer in link order:
#
#   find_package(luntar98 REQUIRED)
#   target_link_libraries(app PRIVATE luntar98::luntar98)
#
# The layers' own headers stay in the source tree: the public headers
# (luntar98.h and the result types of types.h) hold plain types and include
# none of them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The layers of the library: l98_api and every l98_* it links, followed
# through the link lists, so that a layer the API comes to need is installed
# and exported without a list to keep here.
set(l98_installed l98_api)
set(queue l98_api)
while(queue)
  list(POP_FRONT queue layer)
  get_target_property(links ${layer} INTERFACE_LINK_LIBRARIES)
  if(NOT links)
    continue()
  endif()
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(link MATCHES "^l98_")
      if(NOT link IN_LIST l98_installed)
        list(APPEND l98_installed ${link})
        list(APPEND queue ${link})
      endif()
    else()
      # The package configuration would have to find it for the consumer.
      message(FATAL_ERROR "${layer} links ${link}: cmake/luntar98Config.cmake.in "
                          "must find it (find_dependency) before it can be installed")
    endif()
  endforeach()
endwhile()

# luntar98::luntar98, the one name a consumer links (also for a project that
# adds this tree with add_subdirectory). The sweeps of solveAll and evaluate
# run on std::thread.
find_package(Threads REQUIRED)
add_library(l98_library INTERFACE)
add_library(luntar98::luntar98 ALIAS l98_library)
set_target_properties(l98_library PROPERTIES EXPORT_NAME luntar98)
target_link_libraries(l98_library INTERFACE l98_api Threads::Threads)
# The public header needs std::optional.
target_compile_features(l98_library INTERFACE cxx_std_17)

install(TARGETS luntar98 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS l98_library ${l98_installed} EXPORT luntar98Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/luntar98
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(l98_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/luntar98)
install(EXPORT luntar98Targets NAMESPACE luntar98:: DESTINATION ${l98_cmakedir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/luntar98Config.cmake.in
  ${CMAKE_BINARY_DIR}/package/luntar98Config.cmake INSTALL_DESTINATION ${l98_cmakedir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/luntar98ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/luntar98Config.cmake
              ${CMAKE_BINARY_DIR}/package/luntar98ConfigVersion.cmake
        DESTINATION ${l98_cmakedir})
