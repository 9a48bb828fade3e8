// Printing the oscilloscope page: drawn onto images at two resolutions (the page's right edge,
// the curve inside the frame, the read-out below the chart, the screen's layout put back), into
// a PDF through the print command (one landscape page; cancelled, refused and while sampling),
// and in the print preview.
#include "osci_view_fixture.h"

#include "app/scope/chart/osci_page.h"
#include "app/scope/ui/qimage_canvas.h"
#include "app/views/scope/DlgPrintPre.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

// The view with its print dialog and preview replaced.
class PrintingView : public CFormviewOsciView {
 public:
  std::function<bool(QPrinter&)> ask;  // none: the user cancels
  std::function<void(CDlgPrintPre&)> preview;
  int asked = 0;
  int previews = 0;

 protected:
  bool AskPrinter(QPrinter& printer) override {
    ++asked;
    return ask && ask(printer);
  }
  void RunPreview(CDlgPrintPre& dlg) override {
    ++previews;
    if (preview) preview(dlg);
  }
};

constexpr QRgb kCurve = qRgb(255, 0, 0);

class OsciPrintTest : public OsciViewTest {
 protected:
  void SetUp() override {
    OsciViewTest::SetUp();
    UseLanguage("", "[String]\nIDS_CFormviewOsciListBar_str1=Channel\nIDS_CFormviewOsciListBar_str12=Colour\n"
                    "IDS_CFormviewOsciListBar_str13=Scope preview\nIDS_CFormviewOsciView_print_failed=Not printed\n");
    Record(1000, 1000);
    g_OsciStore.Channel[0].crColour = 0x0000FF;
    // A quarter and an eighth of the 800-px screen plot.
    view->Plot().SetCursors(200, 100, true);
  }
  std::unique_ptr<CFormviewOsciView> MakeView() override { return std::make_unique<PrintingView>(); }
  PrintingView& Printing() { return static_cast<PrintingView&>(*view); }

  // A landscape A4 sheet at dpi, white, with the page drawn on it.
  QImage PrintedImage(int dpi) {
    QImage image(static_cast<int>(11.69 * dpi), static_cast<int>(8.27 * dpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter painter(&image);
    view->OnPrint(painter);
    return image;
  }

  // The PDF at path holds exactly one page, wider than high.
  static void ExpectOneLandscapePage(const QString& path) {
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(pdf.readAll());
    EXPECT_TRUE(text.startsWith("%PDF"));
    EXPECT_EQ(text.count(QRegularExpression("/Type\\s*/Page\\b(?!s)")), 1);
    const QRegularExpressionMatch box = QRegularExpression("/MediaBox\\s*\\[\\s*0 0 ([\\d.]+) ([\\d.]+)").match(text);
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble());
  }

  // Prints through the print command into a PDF at path; the printer as the dialog left it.
  void PrintToPdf(const QString& path) {
    Printing().ask = [path](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(path);
      return true;
    };
    view->OnFilePrint();
  }
};

TEST_F(OsciPrintTest, PageOnImagesKeepsTheCurveInTheFrameAndTheReadoutBelow) {
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    const QImage image = PrintedImage(dpi);
    const double s = dpi / 96.0;
    // The sheet in units of 1/96 inch.
    EXPECT_EQ(view->m_rcPrint, (tagOsciRect{0, 0, 1122, 793}));
    const tagOsciPageLayout page = OsciPageLayout(view->m_rcPrint, view->GetReadoutTop());
    ASSERT_EQ(page.rcDraw.right, 1090);
    const tagOsciRect& p = page.rcPlot;
    const int chartBottom = static_cast<int>(page.nChartBottom * s);

    int inside = 0, outside = 0, beyondEdge = 0, readoutInk = 0, readoutMark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb px = image.pixel(x, y);
        if (x >= static_cast<int>(kOsciPageRightLimit * s)) {
          beyondEdge += px != qRgb(255, 255, 255);
        } else if (y < chartBottom) {
          // The value labels stand left of the plot in the curve's colour.
          if (px != kCurve || x < p.left * s) continue;
          const bool inFrame = x <= (p.right + 1) * s && y >= p.top * s && y <= (p.bottom + 2) * s;
          (inFrame ? inside : outside) += 1;
        } else {
          readoutMark += px == kCurve;
          readoutInk += qGray(px) < 128;
        }
      }
    }
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(beyondEdge, 0);
    EXPECT_GT(readoutInk, 50);   // the header line and the channel's row
    EXPECT_GT(readoutMark, 10);  // the channel's colour mark

    // The screen's layout is back, the cursors at the same fractions.
    EXPECT_EQ(PlotRect(), view->m_rcChart);
    EXPECT_EQ(view->Plot().m_rcOuter, (tagOsciRect{0, 0, 1000, 600}));
    EXPECT_EQ(view->Plot().m_nCursorA, 200);
    EXPECT_EQ(view->Plot().m_nCursorB, 100);
  }
  if (const char* folder = std::getenv("KV_VIEW_PICTURES")) PrintedImage(96).save(QString(folder) + "/osci_page.png");
}

TEST_F(OsciPrintTest, ReadoutRoomFollowsTheShownChannels) {
  QImage image = PrintedImage(96);
  const std::int32_t lh = QFontMetrics(OsciQFont(view->PrintFont())).height();
  EXPECT_EQ(view->GetReadoutTop(), 793 - 3 * lh - 10);
  // A hidden channel leaves the header line only, and no curve.
  g_OsciStore.Channel[0].bShown = 0;
  EXPECT_EQ(view->GetReadoutTop(), 793 - 2 * lh - 10);
  image = PrintedImage(96);
  const std::int32_t chartBottom = view->GetReadoutTop();
  int curve = 0, headerInk = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      curve += image.pixel(x, y) == kCurve;
      headerInk += y > chartBottom && qGray(image.pixel(x, y)) < 128;
    }
  }
  EXPECT_EQ(curve, 0);
  EXPECT_GT(headerInk, 20);
}

TEST_F(OsciPrintTest, PrintCommandWritesOneLandscapePage) {
  QTemporaryDir dir;
  const QString path = dir.filePath("page.pdf");
  // Cancelled in the print dialog: nothing written.
  EXPECT_TRUE(view->OnCommand(CFormviewOsciView::ID_OSC_PRINT));
  EXPECT_EQ(Printing().asked, 1);
  EXPECT_FALSE(QFile::exists(path));

  PrintToPdf(path);
  ExpectOneLandscapePage(path);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(PlotRect(), view->m_rcChart);
}

TEST_F(OsciPrintTest, RefusedOutputSaysSoAndSamplingPrintsNothing) {
  QTemporaryDir dir;
  PrintToPdf(dir.filePath("no such folder/page.pdf"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Not printed"});

  sampling.running = true;
  const int asked = Printing().asked;
  view->OnFilePrint();
  view->OnFilePrintPreview();
  EXPECT_EQ(Printing().asked, asked);
  EXPECT_EQ(Printing().previews, 0);
  // A page asked for while sampling runs stays blank.
  const QImage image = PrintedImage(96);
  EXPECT_EQ(image.pixel(500, 300), qRgb(255, 255, 255));
}

TEST_F(OsciPrintTest, PreviewShowsOneLandscapePageMaximisedAndPrintsIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath("preview.pdf");
  int pages = -1;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QString title;
  bool maximised = false;
  Printing().preview = [&](CDlgPrintPre& dlg) {
    dlg.show();
    QCoreApplication::processEvents();
    QPrintPreviewWidget* widget = dlg.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    widget->updatePreview();
    pages = widget->pageCount();
    orientation = widget->orientation();
    title = dlg.windowTitle();
    maximised = dlg.windowState() & Qt::WindowMaximized;
    if (const char* folder = std::getenv("KV_VIEW_PICTURES")) {
      dlg.resize(1400, 1000);
      widget->fitInView();
      QCoreApplication::processEvents();
      widget->grab().save(QString(folder) + "/osci_preview.png");
    }
    // The preview's print button, once its print dialog chose a PDF file.
    dlg.printer()->setOutputFormat(QPrinter::PdfFormat);
    dlg.printer()->setOutputFileName(path);
    Q_EMIT dlg.paintRequested(dlg.printer());
    dlg.close();
  };
  EXPECT_TRUE(view->OnCommand(CFormviewOsciView::ID_OSC_PRINT_PREVIEW));
  EXPECT_EQ(Printing().previews, 1);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(orientation, QPageLayout::Landscape);
  EXPECT_EQ(title, "Scope preview");
  EXPECT_TRUE(maximised);
  ExpectOneLandscapePage(path);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(PlotRect(), view->m_rcChart);
  EXPECT_EQ(view->Plot().m_nCursorA, 200);
}

}  // namespace
