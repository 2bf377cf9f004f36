# Firebird client library for the query facility.
find_library(QEL_FBCLIENT_LIBRARY NAMES fbclient REQUIRED)
target_link_libraries(qel_system PUBLIC ${QEL_FBCLIENT_LIBRARY})
