# The package tests' fixture: installs the build BUILD into a fresh PREFIX
# and clears the consumer's build folder CONSUMER, so that nothing an
# earlier run installed or configured is found.
#   cmake -DBUILD=... -DPREFIX=... -DCONSUMER=... -P install.cmake
file(REMOVE_RECURSE ${PREFIX} ${CONSUMER})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                COMMAND_ERROR_IS_FATAL ANY)
