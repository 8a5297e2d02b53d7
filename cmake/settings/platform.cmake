# Build settings of the platform services (src/platform/PlatformSettings.h). Test values where the
# product has none of its own; a release build sets its own with -D on the cmake command line.
set(PLATFORM_APPSFLYER_DEV_KEY "TestDevKey0123456789ab" CACHE STRING "attribution SDK developer key (22 letters and digits)")
set(PLATFORM_APPSFLYER_APP_ID "1000000001" CACHE STRING "store application id given to the attribution SDK")
set(PLATFORM_PURCHASE_PAYLOAD_MARKER "[developerPayload]" CACHE STRING "marker between the receipt and the payload of an App Store purchase")
