// goods get and goods put: the window's CSV, checks and register sequence.
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "Ucsvfile.h"

namespace {

class Goods : public ::testing::Test, public CliFixture {};

// A relative name: the program writes it and path() reads it back in the same fixture folder.
const QString Csv = QStringLiteral("goods.csv");

}  // namespace

TEST_F(Goods, GetThenPutLeavesTheRegisterByteIdentical) {
    talvek_emu::Emulator &emu = addEmulator();
    // Snapshot of the sample goods area, taken before any command, for the byte-for-byte
    // comparison after the round trip.
    const std::vector<uint8_t> before = goodsArea(emu);

    const CliRun get = run(regArgs(emu) + QStringList{QStringLiteral("goods"), QStringLiteral("get"),
                                                      QStringLiteral("-o"), Csv});
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    EXPECT_TRUE(get.err.contains(reg(emu) + QStringLiteral(": успешно: Загрузка данных завершена (товаров: 51)")))
        << get.err.toStdString();
    EXPECT_EQ(CsvGoodsFile::read(path(Csv)).size(), 51u);
    // 2000 records in slices of 16: 125 reads after the information block.
    std::vector<uint8_t> reads = commands(emu);
    // 126 = 125 slice reads + 1 read of the information block.
    EXPECT_EQ(std::count(reads.begin(), reads.end(), 0xC2), 126);

    emu.clearRequests();
    // Fills 3 blocks (768 bytes) at the goods start with 0x11. This gives the put old data to
    // overwrite; any of it left over would break the comparison with the snapshot.
    emu.writeBlocks(emu.layout().goodsStart, std::vector<uint8_t>(256 * 3, 0x11));  // something to replace
    const CliRun put = run(regArgs(emu) + QStringList{QStringLiteral("goods"), QStringLiteral("put"), Csv});
    ASSERT_EQ(put.exitCode, 0) << put.err.toStdString();
    EXPECT_TRUE(put.err.contains(QStringLiteral("Выгрузка данных завершена (товаров: 51)"))) << put.err.toStdString();
    // Equal to the snapshot: the CSV carried everything needed to rebuild the goods area exactly.
    EXPECT_EQ(goodsArea(emu), before);
    // Erase once, then the filler and 51 rows from record 0: 52 records in 4 writes.
    const std::vector<uint8_t> sent = commands(emu);
    // 52 records at 16 per write need 4 writes (16+16+16+4). They come after one 0xC2 read and the
    // single 0xC4 erase.
    const std::vector<uint8_t> expected = {0xC2, 0xC4, 0xC3, 0xC3, 0xC3, 0xC3};
    EXPECT_EQ(sent, expected);
    // Request 2 is the first write, and it starts at the goods area's first address, that is, at
    // record 0 with the filler.
    EXPECT_EQ(emu.requests()[2].params.at(0), emu.layout().goodsStart);
}

TEST_F(Goods, GetWithoutFileWritesTheCsvToStdoutAndUsesConfigIni) {
    talvek_emu::Emulator &emu = addEmulator();
    writeConfig(emu.port());
    // Neither --register nor -o is given: the register comes from config.ini and the CSV goes to
    // stdout.
    const CliRun get = run({QStringLiteral("goods"), QStringLiteral("get")});
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    const std::vector<GoodsRow> rows = CsvGoodsFile::parse(get.out, QStringLiteral("stdout"));
    ASSERT_EQ(rows.size(), 51u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Хлеб Бородинский"));
    EXPECT_EQ(*rows[0].price, 459000);
}

TEST_F(Goods, BadRowsAreListedWithLineFieldAndReasonAndNothingIsSent) {
    talvek_emu::Emulator &emu = addEmulator();
    const std::vector<uint8_t> before = goodsArea(emu);
    // Lines of the file: 1 header, 2 valid, 3 blank, 4 INTCODE 0, 5 four bad fields, 6–7 one
    // quoted name spanning two lines, 8 price 0. Two names are replaced by other byte strings
    // before the file is written.
    writeFile(Csv, QByteArray("INTCODE,NAME,BARCODE,DEPT,PRICE\r\n"
                              "1,Хлеб,,1,10.00\r\n"
                              "\r\n"
                              "0,Батон,,1,10.00\r\n"
                              "3,,4601234001015,17,-1\r\n"
                              "4,\"Два\r\nряда\",,1,5\r\n"
                              "5,Сыр,,2,0\r\n")
                      .replace("Хлеб", "\xD5\xEB\xE5\xE1")
                      .replace("Батон", "\xC1\xE0\xF2\xEE\xED"));
    // The same errors are expected with and without --check. Even without --check, nothing may be
    // sent.
    for (const bool checkOnly : {false, true}) {
        QStringList args = regArgs(emu) + QStringList{QStringLiteral("goods"), QStringLiteral("put"), Csv};
        if (checkOnly)
            args << QStringLiteral("--check");
        const CliRun put = run(args);
        EXPECT_EQ(put.exitCode, 2);
        const QStringList expected = {
            QStringLiteral("строка 4: INTCODE: Некорректное значение поля <Вн.код>"),
            QStringLiteral("строка 5: NAME: Некорректное значение поля <Наименование>"),
            QStringLiteral("строка 5: BARCODE: Некорректное значение поля <Штрихкод>"),
            QStringLiteral("строка 5: DEPT: Некорректное значение поля <Отдел>"),
            QStringLiteral("строка 5: PRICE: Некорректное значение поля <Цена>"),
            QStringLiteral("строка 8: PRICE: Некорректное значение поля <Цена>"),
        };
        for (const QString &line : expected)
            EXPECT_TRUE(put.err.contains(line)) << line.toStdString() << "\n" << put.err.toStdString();
        EXPECT_FALSE(put.err.contains(QStringLiteral("строка 2:")));
        EXPECT_FALSE(put.err.contains(QStringLiteral("строка 6:")));
    }
    // Validation ends before any connection is made: the emulator saw no connection in either run.
    EXPECT_EQ(emu.connectionsAccepted(), 0);
    EXPECT_EQ(goodsArea(emu), before);
}

TEST_F(Goods, CheckOnlyValidatesAGoodFileWithoutARegister) {
    writeFile(Csv, "INTCODE,NAME,BARCODE,DEPT,PRICE\r\n7,Tea,4601234001014,1,12.50\r\n");
    // No --register and no config.ini: with --check, a good file is validated without contacting
    // any register.
    const CliRun check = run({QStringLiteral("goods"), QStringLiteral("put"), Csv, QStringLiteral("--check")});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_TRUE(check.err.contains(QStringLiteral("товаров 1, ошибок нет"))) << check.err.toStdString();
}

TEST_F(Goods, MoreRowsThanTheRegisterHoldsAreRefused) {
    QByteArray csv("INTCODE,NAME,BARCODE,DEPT,PRICE\r\n");
    // INTCODE runs from 1 to 2000, one row more than the 1999 the expected message allows.
    for (int i = 1; i <= 2000; ++i)
        csv += QByteArray::number(i) + ",G,,1,1.00\r\n";
    writeFile(Csv, csv);
    const CliRun put = run({QStringLiteral("goods"), QStringLiteral("put"), Csv, QStringLiteral("--check")});
    EXPECT_EQ(put.exitCode, 2);
    EXPECT_TRUE(put.err.contains(QStringLiteral("В таблице 2000 записей, ККМ вмещает не более 1999")))
        << put.err.toStdString();
}

TEST_F(Goods, AFileThatIsNotAGoodsFileIsBadInput) {
    // Column names that are not the goods header make the whole file bad input, with exit code 2.
    writeFile(Csv, "A,B\r\n1,2\r\n");
    const CliRun put = run({QStringLiteral("goods"), QStringLiteral("put"), Csv});
    EXPECT_EQ(put.exitCode, 2);
    EXPECT_TRUE(put.err.contains(QStringLiteral("не является файлом товаров"))) << put.err.toStdString();
}
