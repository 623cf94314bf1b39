# Settings of the build that end up in the program's texts. Change them here and nowhere else.

# The maker's contact lines of a new run log's header.
set(LEDGERIX_MAKER_NAME "Norvalis Sp. z o.o." CACHE STRING "Maker's name in the run log header")
set(LEDGERIX_MAKER_ADDRESS "ul. Przykładowa 1, 00-001 Miasto" CACHE STRING "Maker's postal address")
set(LEDGERIX_MAKER_PHONE1 "+48 00 000 00 01" CACHE STRING "Maker's first telephone number")
set(LEDGERIX_MAKER_PHONE2 "+48 00 000 00 02" CACHE STRING "Maker's second telephone number")
set(LEDGERIX_MAKER_PHONE3 "+48 00 000 00 03" CACHE STRING "Maker's third telephone number")
set(LEDGERIX_MAKER_FAX "+48 00 000 00 09" CACHE STRING "Maker's fax number")
set(LEDGERIX_MAKER_EMAIL "biuro@example.com" CACHE STRING "Maker's e-mail address")
set(LEDGERIX_MAKER_WWW "www.example.com" CACHE STRING "Maker's web address")

# Scheme and hosts of the namespace URIs on the root element of the JPK_PKPIR document; the
# paths are fixed by the published schemas.
set(LEDGERIX_URI_SCHEME "http" CACHE STRING "Scheme of the document's namespace URIs")
set(LEDGERIX_HOST_W3C "www.w3.org" CACHE STRING "Host of the XML Schema instance namespace")
set(LEDGERIX_HOST_SCHEMAS "crd.gov.pl" CACHE STRING "Host of the central schema repository")
set(LEDGERIX_HOST_FORMS "jpk.mf.gov.pl" CACHE STRING "Host of the JPK form templates")
set(LEDGERIX_HOST_DOCUMENTS "www.mf.gov.pl" CACHE STRING "Host of the published schema files")
