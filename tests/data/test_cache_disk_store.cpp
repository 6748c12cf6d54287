/*
 * Checks the disk store and the entity codec on real files: how a copy is encoded, which damaged
 * values are dropped on reading, how times, removal and guarded writes behave, and what debt
 * accounts and menus look like after a round trip. Most store cases plant a value through the
 * fixture, run one store task to its end and then look at the keys left in the file. Copies are
 * also made with zlib directly, so the reader is not tested against the store's own writer alone.
 */
#include "cache_fixture.h"
#include "core/pos_json_type_error.h"
#include "data/cache/pos_cache_entity_codec.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

#include <zlib.h>

namespace {

// Compresses the data in one step with zlib, apart from the store's own code. The window bits
// choose the wrapper: 15 gives a zlib stream, 15 + 16 a gzip member.
QByteArray storeTestDeflate(const QByteArray &data, int windowBits)
{
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // A single deflate call with Z_FINISH completes the stream only if the whole output fits, so
    // the buffer takes zlib's upper bound plus some spare bytes and is cut to the written length
    // afterwards.
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32, Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

class TestCacheDiskStore : public QObject
{
    Q_OBJECT

private slots:
    // The stored text is standard Base64 (with padding) of a gzip member of the compact UTF-8 JSON,
    // so copies written by earlier versions and by this one read alike.
    void copiesAreBase64OfGzippedJson()
    {
        const Json object{{"name", "مطعم"}, {"rate", 1310.5}, {"list", Json::array({1, 2})}};
        const QByteArray text = PosCacheDiskStore::encode(object);
        const QByteArray gz = QByteArray::fromBase64(text);
        // The gzip signature 1f 8b, then 08 for the deflate method.
        QCOMPARE(QByteArray(gz.left(3)), QByteArray("\x1f\x8b\x08"));
        // Encoding the decoded bytes again must give the same text, which rules out line breaks,
        // the URL alphabet and missing padding.
        QCOMPARE(QByteArray(gz.toBase64()), text);
        QCOMPARE(*PosCacheDiskStore::gunzip(gz), QByteArray::fromStdString(object.dump()));
        QCOMPARE(*PosCacheDiskStore::decode(text), object);
        // A copy made by any gzip writer reads.
        const QByteArray foreign = storeTestDeflate(QByteArray::fromStdString(object.dump()), 15 + 16).toBase64();
        QCOMPARE(*PosCacheDiskStore::decode(foreign), object);
    }

    void undecodableValueIsRemovedAndItsTimeStays_data()
    {
        // All rows expect the read to give nothing; "removed" tells whether the value key must be
        // gone as well.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("removed");
        const auto b64 = [](const QByteArray &raw) { return QString::fromLatin1(raw.toBase64()); };
        const auto gzipped = [&](const QByteArray &raw) { return b64(PosCacheDiskStore::gzip(raw)); };
        const QString good = QString::fromLatin1(PosCacheDiskStore::encode(Json{{"a", 1}}));
        QTest::newRow("not Base64") << QStringLiteral("%%% not base64 %%%") << true;
        // The lenient decoder would skip the stray character and read a valid copy.
        QTest::newRow("Base64 with a stray character") << good.left(8) + QStringLiteral("*") + good.mid(8) << true;
        QTest::newRow("Base64 of bytes that are not gzip") << b64("plain text") << true;
        QTest::newRow("zlib instead of gzip")
            << b64(storeTestDeflate(QByteArray("{\"a\":1}"), 15)) << true;
        // A gzip member ends in eight bytes of checksum and length. Cutting six leaves the
        // compressed data whole, so only a reader that insists on the end of the stream notices.
        QTest::newRow("gzip cut short") << b64(PosCacheDiskStore::gzip("{\"a\":1}").chopped(6)) << true;
        QTest::newRow("gzip of text that is not JSON") << gzipped("{\"a\":") << true;
        QTest::newRow("gzip of bytes that are not UTF-8") << gzipped("{\"a\":\"\xff\xfe\"}") << true;
        // An array decodes without error but is not a copy's shape: the read gives nothing and the
        // value stays in the file.
        QTest::newRow("JSON that is not an object is only not taken") << gzipped("[1,2]") << false;
    }

    void undecodableValueIsRemovedAndItsTimeStays()
    {
        QFETCH(QString, text);
        QFETCH(bool, removed);
        CacheFixture f;
        const QString key = PosGlobalCache::settingsKey;
        f.plantText(key, text);
        // The time is planted separately, so the last check can show that dropping the value
        // leaves it alone.
        f.cacheFile().setInt(key + PosCacheDiskStore::timestampSuffix, 5);
        QCOMPARE(runTask(f.store->readJson(key)), std::optional<JsonSnapshot>());
        QCOMPARE(f.hasKey(key), !removed);
        QCOMPARE(f.cacheFile().getInt(key + PosCacheDiskStore::timestampSuffix), qint64(5));
    }

    // A copy that would decompress beyond 64 MiB counts as undecodable: a planted or damaged value
    // cannot make the terminal allocate without bound.
    void copyAboveTheDecompressionCapIsRemoved()
    {
        CacheFixture f;
        const QString key = PosGlobalCache::settingsKey;
        const qsizetype cap = PosCacheDiskStore::maxDecodedBytes;
        // Builds a JSON object of exactly the given size: 8 bytes of opening, the spaces, 2 bytes
        // of closing. For a total of 20 that makes 10 spaces. The total must be at least 10.
        const auto padded = [](qsizetype total) {
            QByteArray json = "{\"pad\":\"";
            json.append(QByteArray(total - json.size() - 2, ' '));
            json.append("\"}");
            return json;
        };
        // Both sides of the limit are tried: exactly the cap unpacks in full, one byte more is
        // refused. The text is valid JSON either way, so size alone decides.
        const QByteArray atCap = padded(cap);
        QCOMPARE(PosCacheDiskStore::gunzip(PosCacheDiskStore::gzip(atCap))->size(), cap);
        f.plantText(key, QString::fromLatin1(PosCacheDiskStore::gzip(padded(cap + 1)).toBase64()));
        QCOMPARE(runTask(f.store->readJson(key)), std::optional<JsonSnapshot>());
        QVERIFY(!f.hasKey(key));
    }

    void timesAndRemovalGoByKeyAndTimeKey()
    {
        CacheFixture f;
        const QString key = PosGlobalCache::floorPlanKey;
        // The time is negative on purpose: it must come back as -1500 and not be taken for a
        // missing one.
        QVERIFY(runTask(f.store->writeCopy(key, [] { return JsonSnapshot(Json{{"floors", Json::array()}}); }, -1500)));
        QCOMPARE(runTask(f.store->readTimestamp(key)), std::optional<qint64>(-1500));
        QCOMPARE(f.storedCopy(key), std::optional<Json>(Json{{"floors", Json::array()}}));
        // The copies live in their own file beside the main preferences.
        QVERIFY(!f.prefs.prefs().contains(key));
        QCOMPARE(QFileInfo(f.store->filePath()).absolutePath(), QFileInfo(f.prefs.path()).absolutePath());
        // Only the value key is named; its time key has to go with it.
        runTask(f.store->remove(QStringList{key}));
        QVERIFY(!f.hasKey(key));
        QVERIFY(!f.hasKey(key + PosCacheDiskStore::timestampSuffix));
    }

    // A write queued before its domain was cleared finds the guard changed and writes nothing.
    void guardedWriteOvertakenByAClearWritesNothing()
    {
        CacheFixture f;
        auto generation = std::make_shared<std::atomic<quint64>>(3);
        const PosCacheWriteGuard guard(generation, 3);
        QCoro::Task<bool> write = f.store->writeCopy(PosGlobalCache::printConfigKey,
                                                     [] { return JsonSnapshot(Json{{"a", 1}}); }, 1, guard);
        // Takes the counter from 3 to 4 after the write was requested and before its result is
        // awaited. The guard still expects 3, so the task answers false.
        generation->fetch_add(1);
        QVERIFY(!runTask(std::move(write)));
        QVERIFY(!f.hasKey(PosGlobalCache::printConfigKey));
    }

    void debtAccountsMetaRoundTrip()
    {
        const Json answer{{"accounts", Json::array()}, {"types", Json{{"person", "شخص"}}}};
        // The first account's raw object carries the name "x" against the entity's own name, to
        // show which one wins. The second has neither id nor name.
        const PosDebtAccountsEntity meta(
            {PosDebtAccountEntity(4, QStringLiteral("أحمد"), QStringLiteral("person"), false,
                                  JsonSnapshot(Json{{"id", 4}, {"name", "x"}, {"notes", "n"}, {"balance", 2500.0}})),
             PosDebtAccountEntity(std::nullopt, QString(), QStringLiteral("company"), true, JsonSnapshot())},
            JsonSnapshot(answer));
        const Json stored = PosCacheEntityCodec::debtAccountsMetaToJson(meta);
        // The entity's own fields override the raw ones, so "x" is gone; notes and balance, which
        // the entity has no field for, are carried over from the raw object.
        QCOMPARE(stored["accounts"][0],
                 (Json{{"id", 4}, {"name", "أحمد"}, {"type", "person"}, {"is_active", false}, {"notes", "n"},
                       {"balance", 2500.0}}));
        // A missing id is written as null, and reads back below as no id rather than 0.
        QCOMPARE(stored["accounts"][1]["id"], Json(nullptr));
        const PosDebtAccountsEntity back = PosCacheEntityCodec::debtAccountsMetaFromJson(stored);
        QCOMPARE(back.accounts().size(), 2);
        QCOMPARE(back.accounts()[0].id(), std::optional<qint64>(4));
        QCOMPARE(back.accounts()[0].name(), QStringLiteral("أحمد"));
        QVERIFY(!back.accounts()[0].isActive());
        // Reading takes id, name, type and is_active out of the raw object, so it holds less than
        // the one the entity was made with.
        QCOMPARE(back.accounts()[0].raw(), (Json{{"notes", "n"}, {"balance", 2500.0}}));
        QCOMPARE(back.accounts()[1].id(), std::optional<qint64>());
        QVERIFY(back.accounts()[1].isActive());
        QCOMPARE(back.snapshot().snapshot(), answer);
        // Anything but exactly false is active.
        const PosDebtAccountsEntity loose = PosCacheEntityCodec::debtAccountsMetaFromJson(
            Json{{"accounts", Json::array({Json{{"id", 2.0}, {"name", 17}, {"is_active", 0}}})}, {"snapshot", 3}});
        // 2.0 has no fraction and is accepted as id 2.
        QCOMPARE(loose.accounts()[0].id(), std::optional<qint64>(2));
        // Account 2.9 is not account 2: the copy is refused (and read from the server again).
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosCacheEntityCodec::debtAccountsMetaFromJson(
                                                       Json{{"accounts", Json::array({Json{{"id", 2.9}, {"name", "x"}}})}}));
        // A name stored as a number is taken as its text.
        QCOMPARE(loose.accounts()[0].name(), QStringLiteral("17"));
        // is_active was the number 0, which is not the JSON value false.
        QVERIFY(loose.accounts()[0].isActive());
        // A snapshot that is not an object, here 3, becomes an empty one and does not spoil the
        // accounts.
        QCOMPARE(loose.snapshot().snapshot(), Json::object());
    }

    // The menu keeps categories and items beside the whole answer; a copy whose lists hold
    // something other than objects counts as undecodable and is removed.
    void menuCopyWithAForeignElementIsRemoved()
    {
        CacheFixture f;
        const Json menu = CacheFixture::markedMenu(QStringLiteral("disk"));
        const PosMenuCatalogEntity entity = PosCacheEntityCodec::menuFromJson(menu);
        QCOMPARE(entity.items().size(), 1);
        QCOMPARE(CacheFixture::menuMarker(entity), QStringLiteral("disk"));
        // The menu must survive the trip through the entity unchanged, marker and both pairs of
        // lists included.
        QCOMPARE(PosCacheEntityCodec::menuToJson(entity), menu);

        Json broken = menu;
        // The valid item stays in front of the 5, so one bad element is enough to refuse the whole
        // copy.
        broken["items"].push_back(5);
        const QString key = PosGlobalCache::menuKeyFor(QStringLiteral("ar"));
        f.plantCopy(key, broken, 1);
        // The planted text is sound Base64, gzip and JSON; the refusal comes from the converter
        // passed in here, and the store then drops the key just as for a damaged value.
        const auto read = runTask(f.store->read<PosMenuCatalogEntity>(key, &PosCacheEntityCodec::menuFromJson));
        QVERIFY(!read);
        QVERIFY(!f.hasKey(key));
    }
};

POS_TEST(TestCacheDiskStore)
#include "test_cache_disk_store.moc"
