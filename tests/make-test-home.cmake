# Makes a test program's own fresh home, config, data, cache and runtime folders under HOME_ROOT,
# so no test reads what an earlier run (or the developer's desktop) left there.
file(REMOVE_RECURSE ${HOME_ROOT})
file(MAKE_DIRECTORY ${HOME_ROOT}/home ${HOME_ROOT}/config ${HOME_ROOT}/data ${HOME_ROOT}/cache ${HOME_ROOT}/runtime)
# The runtime folder must be the user's alone, as on a desktop session.
file(CHMOD ${HOME_ROOT}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
