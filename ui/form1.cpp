/*
 * Builds the main window at fixed positions, then fills in its texts and connects its behaviour.
 * The constructor's order matters: the controls exist before SetTabOrder and Load touch them, and
 * Load settles the decimal separator before the behaviour objects are made. Two radio buttons
 * switch between Frame4 and Frame1, which Load puts in the same place. CellEditor,
 * SingleMeasurement and SeriesMode are each handed the form to work on. The window's close event
 * and Command2 both lead to Exit, which finishes the data file once.
 */
#include "ui/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "datafile/sta.h"
#include "help/program_help.h"
#include "model/number_text.h"
#include "ui/cell_editor.h"
#include "ui/factor_grid.h"
#include "ui/messages.h"
#include "ui/path_label.h"
#include "ui/series_mode.h"
#include "ui/shape.h"
#include "ui/single_measurement.h"
#include "ui/twips.h"

namespace meresszim {
namespace {

// The designed client area holds both frames side by side; the load handler narrows the window
// to one frame.
constexpr int kDesignedWidth = 11910;
constexpr int kHeight = 5745;
// Frame1 spans 0 to 6015 twips, so 100 remain to its right.
constexpr int kNarrowedWidth = 6115;

// Small enough for the longest captions to fit their designed widths.
constexpr int kFontPixels = 10;
const char* const kFontFamily = "DejaVu Sans Condensed";

// The parent owns the control, and the geometry is in pixels relative to that parent, so a control
// inside a frame moves with it.
template <typename Control>
Control* Place(QWidget* parent, const char* name, QRect geometry) {
  auto* control = new Control(parent);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(geometry);
  return control;
}

// One picture drawn at several sizes, kept as name_SIZE.png among the resources.
QIcon Picture(const QString& name, std::initializer_list<int> sizes) {
  // Sizes {16, 32} of "tick" load :/pictures/tick_16.png and :/pictures/tick_32.png; the icon then
  // picks the one that suits the size asked for.
  QIcon icon;
  for (int size : sizes) {
    icon.addFile(QStringLiteral(":/pictures/%1_%2.png").arg(name).arg(size), QSize(size, size));
  }
  return icon;
}

// Enter presses the focused button, as on the push buttons.
class EnterClickedToolButton final : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      click();
    } else {
      // Other keys, Space among them, keep the tool button's own handling.
      QToolButton::keyPressEvent(event);
    }
  }
};

QPushButton* PushButton(QWidget* parent, const char* name, QRect geometry, const QString& caption) {
  auto* button = Place<QPushButton>(parent, name, geometry);
  button->setText(caption);
  button->setAutoDefault(true);  // Enter presses it while it has the focus
  return button;
}

QToolButton* PictureButton(QWidget* parent, const char* name, QRect geometry,
                           const QString& caption) {
  QToolButton* button = Place<EnterClickedToolButton>(parent, name, geometry);
  button->setText(caption);
  button->setIcon(Picture(QStringLiteral("tick"), {16, 32}));
  button->setIconSize(QSize(32, 32));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // By default a tool button takes the focus from Tab only; with this a click focuses it too, as
  // it does a push button.
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

// The experiment definition is the program's string table; an id it lacks gives nothing.
std::optional<QString> DefinitionString(const Definition& definition, std::int32_t id) {
  const std::optional<std::string_view> text = definition.Text(id);
  // An absent id stays distinct from a string that is there but empty.
  if (!text) return std::nullopt;
  return ToQString(*text);
}

// The second character of the locale's text of 0.1, read back through the hidden text box.
char DetectDecimalSeparator(QLineEdit& text1) {
  // A locale that writes "0,1" yields the comma at position 1. Text1 must exist by now, so this
  // runs from Load and not earlier.
  text1.setText(QLocale().toString(0.1));
  return DecimalSeparatorFor(text1.text().mid(1, 1).toStdString());
}

}  // namespace

QFont Form1::DesignFont() {
  QFont font(QString::fromLatin1(kFontFamily));
  // A size in pixels does not follow the screen's dots per inch, as one in points would.
  font.setPixelSize(kFontPixels);
  return font;
}

Form1::Form1(Module1& module1, WindowServices services)
    : module1_(module1), services_(std::move(services)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ToQString(text::kProgramTitle));
  setWindowIcon(Picture(QStringLiteral("meresszim"), {16, 32, 48}));
  // CustomizeWindowHint switches off the default title bar buttons, so only those listed are
  // requested: there is no minimise or maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(DesignFont());
  setFixedSize(Px(kDesignedWidth), Px(kHeight));

  CreateWindowControls();
  CreateSingleMeasurementControls();
  CreateSeriesControls();
  SetTabOrder();
  Load();
  AttachBehaviour();
}

Form1::~Form1() {
  // The behaviour classes watch the controls: they go first, while the window is still whole.
  const QObjectList children = this->children();
  // Goes through a copy of the list, because deleting a child takes it off the window's own list.
  // The widgets are left to the base class destructor.
  for (QObject* child : children) {
    if (!child->isWidgetType()) delete child;
  }
}

void Form1::CreateWindowControls() {
  Option1 = Place<QRadioButton>(this, "Option1", TwipsRect(120, 0, 2175, 375));
  Option1->setText(QStringLiteral("Egyedi mérés szimulációja"));
  // Agrees with Frame1 hidden and Frame4 visible at the start. The handlers that keep them in step
  // react to clicked, which setChecked does not emit.
  Option1->setChecked(true);
  Option2 = Place<QRadioButton>(this, "Option2", TwipsRect(2640, 0, 3255, 375));
  Option2->setText(QStringLiteral("Mérési sorozat automatikus végrehajtása"));
  Frame1 = Place<QGroupBox>(this, "Frame1", TwipsRect(0, 360, 6015, 4815));
  Frame1->setTitle(QStringLiteral("Mérési sorozat automatikus végrehajtása"));
  Frame1->hide();
  Frame4 = Place<QGroupBox>(this, "Frame4", TwipsRect(5880, 360, 6015, 4815));
  Frame4->setTitle(QStringLiteral("Egyedi mérés szimulációja"));
  Command4 = PushButton(this, "Command4", TwipsRect(1920, 5280, 1815, 375), QStringLiteral("Súgó"));
  Command4->setToolTip(QStringLiteral("Megnyitja a programhoz tartozó Súgót"));
  Command2 =
      PushButton(this, "Command2", TwipsRect(4080, 5280, 1815, 375), QStringLiteral("Kilép"));
  Command2->setToolTip(QStringLiteral("Kilépés a programból"));
  Text1 = Place<QLineEdit>(this, "Text1", TwipsRect(840, 5280, 735, 375));
  Text1->hide();
}

void Form1::CreateSingleMeasurementControls() {
  Label5 = Place<QLabel>(Frame4, "Label5", TwipsRect(360, 480, 2055, 255));
  Label5->setText(QStringLiteral("Bemenő adatok táblázata:"));
  MSFlexGrid1 = Place<QTableWidget>(Frame4, "MSFlexGrid1", TwipsRect(240, 720, 5655, 2295));
  // Must come before anything reads or writes the grid's cells, as it creates the corner caption.
  SetUpFactorGrid(*MSFlexGrid1);
  Edit = Place<QLineEdit>(Frame4, "Edit", TwipsRect(1320, 1800, 1575, 375));
  Edit->hide();
  Frame2 = Place<QGroupBox>(Frame4, "Frame2", TwipsRect(240, 3240, 4095, 855));
  Frame2->setTitle(QStringLiteral("Eredmény"));
  Label4 = Place<QLabel>(Frame2, "Label4", TwipsRect(120, 360, 1935, 255));
  Label4->setText(QStringLiteral("A kísérlet eredménye:"));
  Text4 = Place<QLineEdit>(Frame4, "Text4", TwipsRect(2040, 3480, 2055, 375));
  Command1 =
      PictureButton(Frame4, "Command1", TwipsRect(4440, 3360, 1455, 735), QStringLiteral("Számol"));
  Command1->setToolTip(QStringLiteral("Elindítja a számolást a megadott paraméterekkel"));
  // CellEditor::Commit enables it when Enter is pressed in the editor.
  Command1->setEnabled(false);
  Command3 = PushButton(Frame4, "Command3", TwipsRect(4440, 4200, 1455, 375),
                        ToQString(text::kOpenResultFileCaption));
  Command3->setToolTip(QStringLiteral("A mentés beállításai"));
  Label1 = Place<PathLabel>(Frame4, "Label1", TwipsRect(120, 4320, 4320, 315));
  SetStatusLine(QStringLiteral("Label1"));
  // Stacking: the editor in front of the grid, the result box in front of its frame.
  Edit->raise();
  // Text4 is a child of Frame4 and not of Frame2, though it lies within Frame2's area (x from 2040
  // to 4095 against 240 to 4335), so the stacking order decides which is seen.
  Text4->raise();
}

void Form1::CreateSeriesControls() {
  Label2 = Place<QLabel>(Frame1, "Label2", TwipsRect(360, 480, 5160, 2475));
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label3 = Place<PathLabel>(Frame1, "Label3", TwipsRect(360, 3240, 3735, 255));
  Command5 = PushButton(Frame1, "Command5", TwipsRect(4200, 3120, 1455, 375),
                        QStringLiteral("Tallózás..."));
  Command6 =
      PictureButton(Frame1, "Command6", TwipsRect(720, 3600, 1815, 735), QStringLiteral("Start"));
  Command6->setEnabled(false);
  Shape1 = new Shape(Frame1, palette().color(QPalette::Button), Qt::white);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setGeometry(TwipsRect(3720, 3840, 1995, 255));
  // Has the left edge, top and height of Shape1, so in front it covers part of it: at the designed
  // width, 1215 of 1995 twips, about 61 per cent. It starts hidden.
  Shape2 = new Shape(Frame1, QColor(0, 0, 128), QColor(0, 0, 128));
  Shape2->setObjectName(QStringLiteral("Shape2"));
  Shape2->setGeometry(TwipsRect(3720, 3840, 1215, 255));
  Shape2->hide();
  Shape2->raise();
}

void Form1::SetTabOrder() {
  QWidget* const order[] = {Option1,  Option2,  MSFlexGrid1, Edit,     Text4,   Command1,
                            Command3, Command5, Command6,    Command4, Command2};
  // Each call puts the second control right after the first in the tab chain, so the pairs must be
  // linked from front to back. Tab skips hidden controls, so both frames can share one order.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void Form1::Load() {
  // Comes first because the CSV dialect is derived from it, and the behaviour objects format and
  // read numbers with it later.
  module1_.DecimalSeparator = DetectDecimalSeparator(*Text1);
  // A .csv file made or rewritten here opens in the user's spreadsheet as it is.
  StaSetNewCsvDialect(StaSettingsCsvDialect(module1_.DecimalSeparator));
  Label2->setText(ToQString(text::SeriesHelpText()));
  Label3->SetCaption(ToQString(text::kBrowsePrompt));
  // Frame4 was created at x 5880, almost wholly outside the narrowed width of 6115. It takes
  // Frame1's place before the window shrinks, and from then on only one of the two may be visible.
  Frame4->move(Frame1->pos());
  setFixedWidth(Px(kNarrowedWidth));
}

void Form1::AttachBehaviour() {
  connect(Option1, &QRadioButton::clicked, this, [this] {
    if (!Option1->isChecked()) return;
    Frame4->show();
    Frame1->hide();
  });
  connect(Option2, &QRadioButton::clicked, this, [this] {
    if (!Option2->isChecked()) return;
    Frame1->show();
    Frame4->hide();
  });
  connect(Command2, &QPushButton::clicked, this, &Form1::Exit);
  connect(Command4, &QPushButton::clicked, this, [this] {
    // The lambda reads the definition when a text is asked for, not when the button is connected,
    // so it sees the one held at that moment.
    ShowProgramHelp(
        module1_.HelpViewer, *services_.prompts, services_.programFolder,
        [this](std::int32_t id) { return DefinitionString(module1_.definition, id); },
        HandleOf(this));
  });
  // No pointer is kept: CellEditor makes itself a child of the form, and the destructor deletes
  // it. It hooks into the controls at once, so they must all stand by now.
  new CellEditor(*this);
  new SingleMeasurement(*this);
  new SeriesMode(*this);
}

// Frame4 is not shown here, so this expects single measurement to be the chosen mode; otherwise
// both frames would be hidden.
void Form1::HideSeriesMode() {
  Option1->hide();
  Option2->hide();
  Frame1->hide();
}

void Form1::SetStatusLine(const QString& caption) { Label1->SetCaption(caption); }

void Form1::Exit() {
  if (!exiting_) {
    // Set before the file is finished, so that a second call arriving meanwhile, such as a close
    // event, does not finish it again but goes straight to hiding and leaving.
    exiting_ = true;
    FinishDataFileAtExit(*this);
  }
  hide();
  QCoreApplication::exit(0);
}

void Form1::closeEvent(QCloseEvent* event) {
  Exit();
  event->accept();
}

}  // namespace meresszim
