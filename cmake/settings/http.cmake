# Error-report endpoint and network-configuration key used until the shared settings provide them.
set(HTTP_REPORT_URL_DOMAIN "" CACHE STRING "Error-report URL by host name (empty: none)")
set(HTTP_REPORT_URL_IP "http://127.0.0.1:8080/updaty2/zs/saverror2.php" CACHE STRING "Error-report URL by IP address")
