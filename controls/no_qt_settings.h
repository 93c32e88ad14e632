// Qt's own dialogs keep state of their own in the user's "QtProject"
// settings file: the colour dialog its custom colours, the file dialog its
// history and view. satin writes nothing but option files, so those dialogs
// run inside a CNoQtSettings.
#pragma once

class CNoQtSettings {
 public:
  // While the outermost object lives, the per-user and system settings
  // folders of the native format point at a path that is not a folder:
  // every settings file reads as empty and none can be created.
  CNoQtSettings();
  ~CNoQtSettings();
  CNoQtSettings(const CNoQtSettings&) = delete;
  CNoQtSettings& operator=(const CNoQtSettings&) = delete;
};
