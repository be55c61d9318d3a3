# Puts a freshly made installation database into the program folder without ever replacing one that
# has been used: the fresh copy goes in only when the program folder has none, or still holds the
# untouched copy of the previous build (and no journal of an open run lies beside it).
# -DFRESH=<made file> -DPLACED=<copy of what was placed last> -DDEST=<program folder file>
set(replace FALSE)
if(NOT EXISTS "${DEST}")
    set(replace TRUE)
elseif(EXISTS "${PLACED}" AND NOT EXISTS "${DEST}-wal" AND NOT EXISTS "${DEST}-journal")
    file(SHA256 "${DEST}" dest_hash)
    file(SHA256 "${PLACED}" placed_hash)
    if(dest_hash STREQUAL placed_hash)
        set(replace TRUE)
    endif()
endif()
if(replace)
    file(COPY_FILE "${FRESH}" "${DEST}")
    file(COPY_FILE "${FRESH}" "${PLACED}")
else()
    file(SHA256 "${DEST}" dest_hash)
    file(SHA256 "${FRESH}" fresh_hash)
    if(dest_hash STREQUAL fresh_hash)
        # Already the fresh copy: remember it as placed, so the next rebuild may replace it.
        file(COPY_FILE "${FRESH}" "${PLACED}")
    else()
        message(WARNING "${DEST} has been used, so it is kept; the new installation copy is ${FRESH}")
    endif()
endif()
