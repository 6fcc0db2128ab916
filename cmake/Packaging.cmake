# The installed layout and the Debian package.
#
#   bin/                       varkel, varkelctl, varkel-sim
#   share/varkel/              skins/, Icon.ico, IconUnplug.ico, config-set.ini
#   share/applications/        varkel.desktop
#   share/icons/hicolor/       the tray icon in every size it carries
#   lib/udev/rules.d/          70-varkel.rules (the seat's user may open the keyboard)
#   /etc/xdg/autostart/        varkel.desktop (starts "varkel Hide" at log-in)
#   share/dbus-1/interfaces/   example.varkel.Keyboard1.xml (the running program's bus interface)
#
# An installed program finds its read-only files through ../share/varkel from
# its executable and keeps the user's files in the XDG folders.

set(VARKEL_DATA_DIR ${PROJECT_SOURCE_DIR}/data)

# The access rule names the keyboard the factory settings name.
file(STRINGS ${VARKEL_DATA_DIR}/config-set.ini factory_vid REGEX "^VID=")
file(STRINGS ${VARKEL_DATA_DIR}/config-set.ini factory_pid REGEX "^PID=")
string(REGEX REPLACE "^VID=([0-9A-Fa-f]+).*" "\\1" VARKEL_USB_VID "${factory_vid}")
string(REGEX REPLACE "^PID=([0-9A-Fa-f]+).*" "\\1" VARKEL_USB_PID "${factory_pid}")
if(NOT VARKEL_USB_VID MATCHES "^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$" OR
   NOT VARKEL_USB_PID MATCHES "^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
  message(FATAL_ERROR "data/config-set.ini: VID and PID must be four hexadecimal digits")
endif()
string(TOLOWER "${VARKEL_USB_VID}" VARKEL_USB_VID)
string(TOLOWER "${VARKEL_USB_PID}" VARKEL_USB_PID)
configure_file(${VARKEL_DATA_DIR}/70-varkel.rules.in ${CMAKE_BINARY_DIR}/packaging/70-varkel.rules @ONLY)

install(TARGETS varkel varkelctl varkel-sim RUNTIME DESTINATION bin)
install(DIRECTORY ${VARKEL_PROGRAM_DIR}/skins DESTINATION share/varkel)
install(FILES ${VARKEL_PROGRAM_DIR}/Icon.ico ${VARKEL_PROGRAM_DIR}/IconUnplug.ico ${VARKEL_DATA_DIR}/config-set.ini
        DESTINATION share/varkel)
install(FILES ${VARKEL_DATA_DIR}/varkel.desktop DESTINATION share/applications)
install(FILES ${VARKEL_DATA_DIR}/example.varkel.Keyboard1.xml DESTINATION share/dbus-1/interfaces)
install(DIRECTORY ${VARKEL_ICON_THEME_DIR}/ DESTINATION share/icons/hicolor)
install(FILES ${CMAKE_BINARY_DIR}/packaging/70-varkel.rules DESTINATION lib/udev/rules.d)
# Desktops look for autostart entries in /etc/xdg only, whatever the prefix.
install(FILES ${VARKEL_DATA_DIR}/varkel-autostart.desktop DESTINATION /etc/xdg/autostart RENAME varkel.desktop)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varkel)
set(CPACK_PACKAGE_VENDOR "Varkel")
set(CPACK_PACKAGE_CONTACT "Varkel keyboard utility team <keyboard-utility@varkel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration utility of the Varkel gaming keyboard")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps five profiles of the Varkel USB keyboard with per-key RGB backlight: lighting effects, per-key colours, the functions of P1 to P4, macros, game mode and key repeat. Lives in the system tray.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded at run time, so not found among the libraries the binaries name:
# the X11 and Wayland platform plugins, and a font with the Chinese
# captions' glyphs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${VARKEL_DATA_DIR}/debian/postinst ${VARKEL_DATA_DIR}/debian/postrm ${VARKEL_DATA_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
