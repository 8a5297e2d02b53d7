# Attribution service credentials of the build (test values; a release build sets its own).
set(APPSFLYER_DEV_KEY "TestDevKey0123456789ab" CACHE STRING "Attribution SDK developer key (22 letters and digits)")
set(APPSFLYER_APP_ID "1000000001" CACHE STRING "Store application id given to the attribution SDK")
# The marker that separates the App Store receipt from the developer payload in a purchase's receipt.
set(PURCHASE_PAYLOAD_MARKER "[developerPayload]" CACHE STRING "Marker between the receipt and the payload of an App Store purchase")
