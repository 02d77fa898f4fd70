# Installing as a desktop program: the executable (installed by its own target), the desktop
# entry that makes it the handler of zivozodu:// links, the icon, and the Debian package.
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/resources/zivozodu.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/AppIcon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME zivozodu.svg)

# A direct `cmake --install` registers the link handler and the icon itself; the package does
# it in its postinst (DESTDIR installs, as cpack makes them, are left alone).
install(CODE [[
  if(NOT DEFINED ENV{DESTDIR} OR "$ENV{DESTDIR}" STREQUAL "")
    find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
    find_program(GTK_UPDATE_ICON_CACHE gtk-update-icon-cache)
    if(UPDATE_DESKTOP_DATABASE)
      execute_process(COMMAND ${UPDATE_DESKTOP_DATABASE} -q "${CMAKE_INSTALL_PREFIX}/share/applications")
    endif()
    if(GTK_UPDATE_ICON_CACHE)
      execute_process(COMMAND ${GTK_UPDATE_ICON_CACHE} -q -t "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor")
    endif()
  endif()
]])


# The share server's systemd unit, not enabled: its comment says how to set it up. systemd
# finds the program by name wherever the package or `cmake --install` put it.
if(TARGET zivozodu-share)
  file(READ ${PROJECT_SOURCE_DIR}/server/zivozodu-share.service unit)
  string(REPLACE "ExecStart=/usr/local/bin/zivozodu-share" "ExecStart=zivozodu-share" unit "${unit}")
  file(WRITE ${CMAKE_BINARY_DIR}/zivozodu-share.service "${unit}")
  install(FILES ${CMAKE_BINARY_DIR}/zivozodu-share.service DESTINATION lib/systemd/system)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zivozodu)
set(CPACK_PACKAGE_VENDOR "Zivozodu")
set(CPACK_PACKAGE_CONTACT "Zivozodu <zivozodu@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Capturas de tela com anotações, OCR, IA, gravação e links públicos")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries' own dependencies do not bring: plugins, data and helper programs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, qt6-image-formats-plugins, fonts-noto-core, breeze-icon-theme, \
tesseract-ocr-por, tesseract-ocr-eng, tesseract-ocr-osd, opencv-data, \
apertium, apertium-eng-spa, apertium-es-pt, apertium-fr-es, apertium-spa-ita, \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, \
gstreamer1.0-x, gstreamer1.0-pulseaudio, gstreamer1.0-libav, libcanberra-pulse, sound-theme-freedesktop, \
gnome-keyring, dbus-user-session | dbus-x11, xdg-user-dirs, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/resources/debian/postinst)
include(CPack)
