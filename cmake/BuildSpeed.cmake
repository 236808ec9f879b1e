# What keeps a build from scratch short: the compiler cache when there is one, and Qt's and
# libvips' headers (with GLib's) parsed once per target instead of once per file, since they
# are most of what each of our files costs the compiler.

find_program(PELMORA_CCACHE ccache)
if(PELMORA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # The sloppiness lets ccache cache files compiled with a precompiled header.
  set(CMAKE_CXX_COMPILER_LAUNCHER
    env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${PELMORA_CCACHE})
endif()

option(PELMORA_PRECOMPILED_HEADERS "Precompile the Qt and libvips headers of the large targets" ON)

set(PELMORA_PCH_CORE
  <QString> <QStringList> <QByteArray> <QHash> <QImage> <QColor> <QSizeF> <QFile> <QFileInfo> <QDir>
  <algorithm> <functional> <memory> <optional> <vector> <vips/vips8>)
set(PELMORA_PCH_UI
  <QString> <QStringList> <QByteArray> <QHash> <QImage> <QColor> <QSizeF> <QFile> <QFileInfo> <QDir>
  <algorithm> <functional> <memory> <optional> <vector>
  <QWidget> <QDialog> <QMainWindow> <QLabel> <QLineEdit> <QPushButton> <QComboBox> <QVBoxLayout>
  <QPainter> <QPixmap> <QAction> <QAbstractItemModel>)
set(PELMORA_PCH_TESTS ${PELMORA_PCH_UI} <vips/vips8> <gtest/gtest.h>)

# pelmora_precompile(TARGET HEADER...)
function(pelmora_precompile target)
  if(PELMORA_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
