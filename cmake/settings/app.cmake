# Build settings of the application core (src/app/AppSettings.h). Test values where the product
# has none of its own; a release build sets its own with -D on the cmake command line.
set(APP_ENCRYPT_KEY "Zq7mW2xR9tLp4VbN" CACHE STRING "16-character key of the enciphered network-configuration file")
set(APP_ENCRYPT_IV_HEX "3a91c4e07b2d58f6a1e3947c0b5d26f8" CACHE STRING "initialisation vector of the text cipher, 32 hex digits")
set(APP_SIGN_SALT "k4Rr8uYe1WqZ0pLm3Ns" CACHE STRING "19-character salt of the request signature")
set(APP_SEVER_URL_IP "http://127.0.0.1:8080/" CACHE STRING "base URL of the product web server, with a trailing slash; the error-report address by IP is derived from it")
set(APP_SERVER_URL_DOMAIN "" CACHE STRING "error-report address by domain name (empty: none)")
set(APP_EXT_NAME ".bundle" CACHE STRING "bundle file extension")
set(APP_ASSET_DIR "PackagedAssets" CACHE STRING "name of the packaged-resources folder")
set(APP_UNPACKED_MAX_BYTES "34359738368" CACHE STRING "largest unpacked total of one archive; a larger declared or real total refuses the archive")
