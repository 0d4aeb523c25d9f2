#pragma once
// HTMLHelp: the help class of the program. It keeps the help file, topic and popup settings
// in properties, resolves a bare help-file name through the registered help files (the store
// key "Software\Microsoft\Windows\HTML Help" of the machine hive) or the program's folder,
// and hands file and topic to the help viewer. Problems it detects are shown in its own boxes
// ("HTML Help Class", English texts) through the prompts; its operations return at most a
// boolean. Paths use "/"; folders read from the store may also end in "\".
//
// Every text property starts empty, every number at 0, every flag false. Getters without a
// note return the stored value; reading HHWndHandle while it is 0 shows a warning, and the
// version properties (HHInstalled, HHVersion, ...) are computed on each read.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "help/help_viewer_api.h"
#include "help/prompts.h"
#include "help/registry_store.h"
#include "help/window_handles.h"

namespace meresszim {

// The store key of the registered help files: one string value per help file, named after
// the file and holding its folder.
inline constexpr char kRegisteredHelpFilesKey[] = "Software\\Microsoft\\Windows\\HTML Help";

// What the help class works with: the viewer, the store, the program's folder and the
// program's string table (for popups of type 2).
struct HelpPlatform {
  using StringLookup = std::function<std::optional<QString>(std::int32_t)>;

  HelpViewerApi* viewer = nullptr;
  RegistryStore registry;
  QString programFolder;        // without a trailing "/"
  StringLookup stringResource;  // none: the program has no string of that number

  // The program's own: the shared viewer, the store of RegistryStore::DefaultFolder(), the
  // running program's folder and no string table.
  static HelpPlatform ForProgram();
};

class HTMLHelp {
 public:
  explicit HTMLHelp(Prompts& prompts, HelpPlatform platform = HelpPlatform::ForProgram());

  // Help file path or bare name; display operations store the resolved path back.
  const QString& CHMFile() const { return m_CHMFile; }
  void SetCHMFile(const QString& vData) { m_CHMFile = vData; }
  const QString& HHTopicURL() const { return m_HHTopicURL; }
  void SetHHTopicURL(const QString& vData) { m_HHTopicURL = vData; }
  // Window type; when not blank, appended to the file after ">".
  const QString& HHWindow() const { return m_HHWindow; }
  void SetHHWindow(const QString& vData) { m_HHWindow = vData; }
  // True: the viewer is owned by the calling window.
  bool HHShowOnTop() const { return m_HHShowOnTop; }
  void SetHHShowOnTop(bool vData) { m_HHShowOnTop = vData; }
  // The handle of the last display call; a warning and 0 while it is 0.
  WindowHandle HHWndHandle();
  const QString& HHRegFileName() const { return m_HHRegFileName; }
  const QString& HHRegFilePath() const { return m_HHRegFilePath; }
  bool HHRegFileExists() const { return m_HHRegFileExists; }

  std::int32_t HHTopicID() const { return m_HHTopicID; }
  void SetHHTopicID(std::int32_t vData) { m_HHTopicID = vData; }
  const QString& HHKeyword() const { return m_HHKeyword; }
  void SetHHKeyword(const QString& vData) { m_HHKeyword = vData; }
  const QString& HHALink() const { return m_HHALink; }
  void SetHHALink(const QString& vData) { m_HHALink = vData; }
  const QString& HHDefaultURL() const { return m_HHDefaultURL; }
  void SetHHDefaultURL(const QString& vData) { m_HHDefaultURL = vData; }
  const QString& HHMsgText() const { return m_HHMsgText; }
  void SetHHMsgText(const QString& vData) { m_HHMsgText = vData; }
  const QString& HHMsgTitle() const { return m_HHMsgTitle; }
  void SetHHMsgTitle(const QString& vData) { m_HHMsgTitle = vData; }

  // Popup settings (write only): 0 none, 1 text file inside the help file, 2 string of the
  // program's string table, 4 literal text.
  void SetHHPopupType(std::int32_t vData) { m_HHPopupType = vData; }
  void SetHHPopupFile(const QString& vData) { m_HHPopupFile = vData; }
  void SetHHPopupID(std::int32_t vData) { m_HHPopupID = vData; }
  void SetHHPopupText(const QString& vData) { m_HHPopupText = vData; }
  void SetHHPopupTextColor(COLORREF vData) { m_HHPopupTextColor = vData; }
  void SetHHPopupBackColor(COLORREF vData) { m_HHPopupBackColor = vData; }
  void SetHHPopupCustomTextColor(COLORREF vData) { m_HHPopupCustomTextColor = vData; }
  void SetHHPopupCustomBackColor(COLORREF vData) { m_HHPopupCustomBackColor = vData; }
  bool HHPopupCustomColors() const { return m_HHPopupCustomColors; }
  void SetHHPopupCustomColors(bool vData) { m_HHPopupCustomColors = vData; }
  void SetHHPopupTextFont(const QString& vData) { m_HHPopupTextFont = vData; }
  void SetHHPopupTextSize(const QString& vData) { m_HHPopupTextSize = vData; }
  void SetHHPopupTextBold(bool vData) { m_HHPopupTextBold = vData; }
  void SetHHPopupTextItalic(bool vData) { m_HHPopupTextItalic = vData; }
  void SetHHPopupTextUnderline(bool vData) { m_HHPopupTextUnderline = vData; }

  // Shows HHTopicURL of the help file. CallingForm owns the viewer when HHShowOnTop is set.
  void HHDisplayTopicURL(WindowHandle CallingForm = 0);
  void HHDisplayTopicID(WindowHandle CallingForm = 0);
  void HHDisplaySearch(WindowHandle CallingForm = 0);
  void HHDisplayIndex(WindowHandle CallingForm = 0);
  void HHDisplayContents(WindowHandle CallingForm = 0);
  // Opens the help file at its default topic, then looks up HHKeyword in its index.
  void HHDisplayKeyword(WindowHandle CallingForm = 0);
  void HHDisplayALink(WindowHandle CallingForm = 0);
  // Shows the popup chosen by HHPopupType at the mouse cursor, owned by CallingForm, then
  // resets the popup's colours and font to their defaults.
  void HHDisplayPopup(WindowHandle CallingForm);
  // Closes every viewer window.
  void HHClose();
  void HHInvokeWhatsThisHelp(WindowHandle CallingForm);
  // Removes the jump-to-URL command from the system menu of a viewer window.
  void HHDeleteJumpURLSysMenu(WindowHandle HH_hWnd);
  // 1: the program folder's Library.chm; 2: "Library.txt"; otherwise empty.
  QString HHSetHelpFile(std::int16_t intSelHelpFile) const;

  // True when the file exists. A bare name (no "/") is first replaced by its registered
  // folder and name, or else by the program folder and name. A missing file is reported.
  bool EnsureFileExists(QString& FileToFind);
  // Looks the bare name of a help file up among the registered help files and fills
  // HHRegFileName, HHRegFilePath and HHRegFileExists. An empty argument changes nothing.
  void HHCheckRegistry(const QString& FileToCheck);

  // Records the folder of a help file (a full path) among the registered help files.
  void HHRegister(const QString& FileToRegister);
  // Removes a help file (path or bare name) from the registered help files.
  void HHUnRegister(const QString& FileToUnRegister);

  bool HHInstalled();
  QString HHVersion();
  QString IEVersion();
  QString HHFriendlyName();
  QString IEFriendlyName();
  // True when the viewer and the browser component reach the minimum versions of the codes
  // (viewer 16..26, browser 256..273); an unknown code sets that version to "unknown".
  bool HHVerifyMinConfig(std::int32_t MinHHVersion, std::int32_t MinIEVersion);

 private:
  // Steps shared by the display operations: the extension and presence of CHMFile.
  bool PrepareHelpFile();
  // CHMFile, followed by ">" and HHWindow when HHWindow is not blank.
  QString FileSpecification() const;
  WindowHandle Owner(WindowHandle CallingForm) const;
  // Prepares the file and asks the viewer; the viewer's answer goes into HHWndHandle.
  void DisplayInFrame(HelpCommand command, const HelpDatum& datum, WindowHandle CallingForm);
  HH_AKLINK LookupRecord(const QString& keywords) const;
  HH_POPUP PopupRecord();
  QString PopupFontSpecification();
  void ResetPopupStyle();

  bool CheckHelpFileExtension(const QString& name);
  bool CheckPopupFileExtension(const QString& name);
  std::optional<QString> ReadRegistryString(const QString& hiveName, const QString& keyPath,
                                            const QString& valueName) const;
  static std::optional<Hive> HiveFromName(const QString& name);

  void ReadHelpViewerVersion();
  void ReadBrowserVersion();
  // Reads a registered component's version into target, or shows why it cannot.
  void ReadComponentVersion(const QString& classKey, const QString& notRegistered,
                            const QString& notFound, QString& target);
  void SetHelpFriendlyName();
  void SetBrowserFriendlyName();
  bool CheckRegistryKey(const QString& keyPath) const;

  void ShowErrorBox(const QString& text);
  void ShowWarningBox(const QString& text);
  void ShowInfoBox(const QString& text);
  void ShowBox(const QString& text, PromptIcon icon);

  Prompts& prompts_;
  HelpPlatform platform_;

  QString m_CHMFile;
  QString m_HHTopicURL;
  QString m_HHWindow;
  bool m_HHShowOnTop = false;
  WindowHandle m_HHWndHandle = 0;
  QString m_HHRegFileName;
  QString m_HHRegFilePath;
  bool m_HHRegFileExists = false;
  std::int32_t m_HHTopicID = 0;
  QString m_HHKeyword;
  QString m_HHALink;
  QString m_HHDefaultURL;
  QString m_HHMsgText;
  QString m_HHMsgTitle;
  std::int32_t m_HHPopupType = 0;
  QString m_HHPopupFile;
  std::int32_t m_HHPopupID = 0;
  QString m_HHPopupText;
  COLORREF m_HHPopupTextColor = 0;
  COLORREF m_HHPopupBackColor = 0;
  COLORREF m_HHPopupCustomTextColor = 0;
  COLORREF m_HHPopupCustomBackColor = 0;
  bool m_HHPopupCustomColors = false;
  QString m_HHPopupTextFont;
  QString m_HHPopupTextSize;
  bool m_HHPopupTextBold = false;
  bool m_HHPopupTextItalic = false;
  bool m_HHPopupTextUnderline = false;
  bool m_HHInstalled = false;
  QString m_HHVersion;
  QString m_IEVersion;
  QString m_HHFriendlyName;
  QString m_IEFriendlyName;
};

}  // namespace meresszim
