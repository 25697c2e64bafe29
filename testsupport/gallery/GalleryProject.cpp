#include "GalleryProject.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "ClsStockDataList.h"
#include "DocumentHistory.h"
#include "GoodsMasterRecord.h"
#include "GoodsPictureNames.h"
#include "Kvsetsdef.h"
#include "SqlQuote.h"
#include "yxDAODataBase.h"
#include "Kvdatabasedef.h"
#include "MovementTestSupport.h"
#include "ProjectStore.h"
#include "SettingsStore.h"
#include "Stockfolderdef.h"

namespace kvtest {

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The small movement project plus items with long Japanese names, a
// history of several movements and a set.
bool SeedProject() {
  if (!FillSmallProject()) return false;
  const struct {
    const char* goodsTurn;
    const char* name;
  } items[] = {
      {"G-0001", "北海道産ゆめぴりか新米５キログラム袋入り（令和六年産・特別栽培）"},
      {"G-0002", "手織り綿麻ストール　藍染め　ロングサイズ　２００×７０センチメートル"},
      {"G-0003", "𠮷野家監修　特製牛丼の具　冷凍１２食セット"},
  };
  for (const auto& item : items) {
    if (!AddItem(U(item.goodsTurn), U(item.name), 1280)) return false;
    if (!AddReceipt(U(item.goodsTurn), 24, QStringLiteral("2024/03/01"))) return false;
    if (!AddShipmentRow(U(item.goodsTurn), 3, QStringLiteral("2024/03/05"))) return false;
    if (!AddShipmentRow(U(item.goodsTurn), 2, QStringLiteral("2024/03/09"))) return false;
  }
  if (!AddStockTaking(QStringLiteral("G-0001"), 18, QStringLiteral("2024/03/31"))) return false;
  // The set has a history of its own.
  if (!AddReceipt(QStringLiteral("S001"), 2, QStringLiteral("2024/03/02"))) return false;
  // The builders file items in no folder; the gallery keeps them at the top.
  QStringList all;
  GlobalStockList.CollectGoodsTurns(all);
  return MoveStockToFolder(all, ROOT_FOLDER_ID);
}

// Names in the five small masters and goods masters: their windows and the
// receiving panel's lists have rows to show.
bool SeedMasters() {
  const struct {
    const char* table;
    const char* column;
    const char* names[2];
  } masters[] = {
      {"保管場所マスタ", "保管場所", {"本店　第一倉庫", "駅前店　バックヤード"}},
      {"担当者マスタ", "担当者", {"佐藤　花子", "鈴木　一郎"}},
      {"出庫先マスタ", "出庫先", {"株式会社　北斗商事", "みなと食品"}},
      {"仕入先マスタ", "仕入先", {"有限会社　山田農園", "東洋織物"}},
      {"単位マスタ", "単位", {"個", "箱"}},
  };
  for (const auto& master : masters)
    for (int i = 0; i < 2; ++i)
      if (!kv::TheDatabase().Execute(QStringLiteral("INSERT INTO %1 (順位,%2) VALUES (%3,%4)")
                                         .arg(U(master.table), U(master.column), QString::number(i + 1),
                                              kv::SqlQuote(U(master.names[i])))))
        return false;
  const struct {
    const char* id;
    const char* name;
    double cost;
  } goods[] = {
      {"GM-0001", "北海道産ゆめぴりか新米５キログラム袋入り", 1280},
      {"GM-0002", "手織り綿麻ストール　藍染め", 4800},
      {"GM-0003", "特製牛丼の具　冷凍１２食セット", 2980},
  };
  for (const auto& g : goods) {
    GoodsMasterRecord record;
    GoodsMasterRecordInit(record);
    record.商品ID = U(g.id);
    record.商品名 = U(g.name);
    record.仕入 = g.cost;
    record.予定価格 = g.cost * 2;
    record.単位 = U("個");
    if (!record.Save()) return false;
  }
  return true;
}

// A photo of G-0001 in its first slot: the receiving panel shows its
// thumbnail and the viewer the photo.
bool SeedPhoto() {
  const QString stored = StoreProjectPicture(QStringLiteral(".png"));
  if (stored.isEmpty()) return false;
  QImage photo(400, 300, QImage::Format_RGB32);
  QPainter p(&photo);
  QLinearGradient backdrop(0, 0, 0, photo.height());
  backdrop.setColorAt(0, QColor(236, 240, 244));
  backdrop.setColorAt(1, QColor(176, 186, 198));
  p.fillRect(photo.rect(), backdrop);
  p.setRenderHint(QPainter::Antialiasing);
  // A rice bag with its band.
  p.setPen(QPen(QColor(120, 108, 88), 3));
  p.setBrush(QColor(250, 246, 236));
  p.drawRoundedRect(QRectF(130, 40, 140, 230), 22, 22);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(196, 40, 44));
  p.drawRect(QRectF(131.5, 130, 137, 54));
  QFont font = QGuiApplication::font();
  font.setPixelSize(26);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(131.5, 130, 137, 54), Qt::AlignCenter, U("新米 5kg"));
  p.end();
  if (!photo.save(ProjectImagePath(stored))) return false;
  return kv::TheDatabase().Execute(QStringLiteral("UPDATE 在庫データ SET 写真１=%1 WHERE 品番='G-0001'")
                                       .arg(kv::SqlQuote(stored)));
}

// A document saved before, for the document window's history list.
void SeedDocument() {
  kv::HistoryDocument document;
  document.year = QStringLiteral("2024");
  document.month = QStringLiteral("3");
  document.day = QStringLiteral("15");
  document.number = QStringLiteral("2024-0315");
  document.customer = U("株式会社　北斗商事");
  document.subject = U("３月分　定番商品");
  document.lines[0] = {QStringLiteral("1"), U("北海道産ゆめぴりか新米５キログラム袋入り"), QStringLiteral("12"),
                       QStringLiteral("2,560"), QStringLiteral("30,720")};
  document.lines[1] = {QStringLiteral("2"), U("手織り綿麻ストール　藍染め"), QStringLiteral("3"), QStringLiteral("9,600"),
                       QStringLiteral("28,800")};
  // A large line: its quantity and amount, too wide for their cells even
  // at the smallest size, show as "#"; the totals show smaller, whole.
  document.lines[2] = {QStringLiteral("3"), U("業務用　大口納品分"), QStringLiteral("128000"),
                       QStringLiteral("13579.5"), QStringLiteral("1738176000")};
  document.subtotal = QStringLiteral("1,738,235,520");
  document.tax = QStringLiteral("173,823,552");
  document.total = QStringLiteral("1,912,059,072");
  document.billed = document.total;
  kv::WriteHistoryDocument(
      kv::HistorySectionName(kv::HistoryDateKey(document.year, document.month, document.day), document.customer,
                             document.subject),
      document);
}

}  // namespace

GalleryProjectTest::GalleryProjectTest()
    : ProgramTest(QStringLiteral("GALLERY"), U("本店倉庫　季節商品と定番商品の在庫")) {}

void GalleryProjectTest::SetUp() {
  // The program runs under the Japanese locale (LANG=ja_JP.UTF-8), which
  // Qt's own widgets (the calendar) follow.
  localeBefore_ = QLocale();
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  ProgramTest::SetUp();
}

bool GalleryProjectTest::Seed() {
  // The user's documents folder (where the goods-page templates lie) is
  // one of the test's own.
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) return false;
  userDirs_ = QDir(config).filePath(QStringLiteral("user-dirs.dirs"));
  QFile dirs(userDirs_);
  if (!dirs.open(QIODevice::WriteOnly)) return false;
  dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(tmp_.filePath(QStringLiteral("Documents"))) + "\"\n");
  dirs.close();
  const QString templates = tmp_.filePath(QStringLiteral("Documents/MorvanePRO/テンプレートHTML"));
  if (!QDir().mkpath(templates)) return false;
  QFile page(QDir(templates).filePath(QStringLiteral("商品ページ.html")));
  if (!page.open(QIODevice::WriteOnly)) return false;
  page.write("<html><body><h1>%TRADENAME%</h1></body></html>\n");
  page.close();
  // A backup of the project, for the restore list.
  SetBackupRoot(tmp_.filePath(QStringLiteral("backup")));
  if (!QDir().mkpath(tmp_.filePath(QStringLiteral("backup/20240331183000_GALLERY")))) return false;
  SeedDocument();
  if (!SeedProject() || !SeedMasters() || !SeedPhoto()) return false;
  SeedMore();
  return !HasFatalFailure();
}

void GalleryProjectTest::TearDown() {
  ProgramTest::TearDown();
  if (!userDirs_.isEmpty()) QFile::remove(userDirs_);
  QLocale::setDefault(localeBefore_);
}

bool ShowEveryListColumn() {
  LoadStockListItems(true);
  for (ItemDef& def : StockListItems) def.shown = true;
  NormalizeStockListItems();
  LoadShipmentListItems(true);
  for (ItemDef& def : ShipmentListItems) def.shown = true;
  NormalizeShipmentListItems();
  return SaveStockListItems() && SaveShipmentListItems();
}

}  // namespace kvtest
