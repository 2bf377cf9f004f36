# The installation key and the password form: HMAC-SHA256 and random bytes from OpenSSL.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(qel_system PRIVATE OpenSSL::Crypto)
