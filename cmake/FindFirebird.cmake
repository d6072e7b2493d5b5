# Debian's firebird-dev ships no pkg-config file: find the OO API header and the
# client library directly.
find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h REQUIRED)
find_library(FIREBIRD_CLIENT_LIBRARY fbclient REQUIRED)
if(NOT TARGET Firebird::fbclient)
    add_library(Firebird::fbclient UNKNOWN IMPORTED)
    set_target_properties(Firebird::fbclient PROPERTIES
        IMPORTED_LOCATION ${FIREBIRD_CLIENT_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})
endif()
# Header-only interface for code that is loaded by the engine (UDR plugins):
# no client library.
if(NOT TARGET Firebird::headers)
    add_library(Firebird::headers INTERFACE IMPORTED)
    set_target_properties(Firebird::headers PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})
endif()
