// The PostgreSQL backend on a server of the tests' own, after importing the test databases: the
// same listing, values, comparisons and orderings as the Access files, and nothing written.

#include "DbTestSupport.h"
#include "GroundTruth.h"
#include "db/Import.h"
#include "db/Postgres.h"
#include "support/PostgresServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <libpq-fe.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ostrivo;
using namespace ostrivo::db;

namespace {

class PostgresBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (test::testDataDir().isEmpty())
            return;
        server_ = new test::ThrowawayPostgres;
        if (!server_->missing().isEmpty() || !server_->failure().isEmpty())
            return;
        folder_ = new QTemporaryDir;
        for (const char* name : {"hotel", "movimenti"}) {
            // Imported as the owner, read by the printing role, as the README sets them up.
            setupFailure_ = server_->createDatabaseAsTheReadmeSays(QString::fromLatin1(name), importFile(name), connectionFile(name));
            if (!setupFailure_.isEmpty())
                return;
            importDatabase(test::testDataFile(name == QLatin1String("hotel") ? QStringLiteral("hotel.mdb")
                                                                             : QStringLiteral("movimenti_medio.mdb")),
                           importFile(name), {});
        }
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        delete server_;
        folder_ = nullptr;
        server_ = nullptr;
    }
    void SetUp() override
    {
        OSTRIVO_REQUIRE_TEST_DATA();
        OSTRIVO_REQUIRE_POSTGRES(*server_);
        ASSERT_TRUE(setupFailure_.isEmpty()) << setupFailure_.toStdString();
    }

    static QString connectionFile(const char* name) { return folder_->filePath(QString::fromLatin1(name) + QStringLiteral(".pg")); }
    static QString importFile(const char* name) { return folder_->filePath(QString::fromLatin1(name) + QStringLiteral("-import.pg")); }

    // A database of its own for a test, set up as the README says; its files by importFile/connectionFile.
    static void freshDatabase(const char* name)
    {
        const QString failure = server_->createDatabaseAsTheReadmeSays(QString::fromLatin1(name), importFile(name), connectionFile(name));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    // An SQLite file made by a script.
    static QString source(const char* name, const char* sql)
    {
        const QString path = folder_->filePath(QString::fromLatin1(name) + QStringLiteral(".db"));
        QFile::remove(path);
        test::createSqliteDatabase(path, QString::fromUtf8(sql));
        return path;
    }

    // What the server holds, read past the program (an administrator's session).
    static QString adminQuery(const QString& sql, const QString& database = QStringLiteral("hotel"))
    {
        return server_->query(database, sql);
    }

    static inline test::ThrowawayPostgres* server_ = nullptr;
    static inline QTemporaryDir* folder_ = nullptr;
    static inline QString setupFailure_;
};

}  // namespace

TEST_F(PostgresBackend, ListingAndEveryValueEqualTheAccessFiles)
{
    for (const char* name : {"hotel", "movimenti"}) {
        auto access = dbEngine().OpenDatabase(test::testDataFile(name == QLatin1String("hotel") ? QStringLiteral("hotel.mdb")
                                                                                                 : QStringLiteral("movimenti_medio.mdb")));
        auto server = dbEngine().OpenDatabase(connectionFile(name));
        const TableDefCollection& a = access->TableDefs();
        const TableDefCollection& s = server->TableDefs();
        ASSERT_EQ(s.Count(), a.Count()) << name;
        for (int t = 0; t < a.Count(); ++t) {
            EXPECT_EQ(s.Item(t).Name(), a.Item(t).Name());
            ASSERT_EQ(s.Item(t).Fields().Count(), a.Item(t).Fields().Count()) << a.Item(t).Name().toStdString();
            for (int c = 0; c < a.Item(t).Fields().Count(); ++c) {
                const Field& x = a.Item(t).Fields().Item(c);
                const Field& y = s.Item(t).Fields().Item(c);
                EXPECT_EQ(std::tuple(y.Name(), y.Type(), y.Size()), std::tuple(x.Name(), x.Type(), x.Size()))
                    << a.Item(t).Name().toStdString();
            }
        }
    }
    // A print opens the database once per field: one session serves them all.
    for (int field = 0; field < 20; ++field)
        dbEngine().OpenDatabase(connectionFile("hotel"))->OpenRecordset(QStringLiteral("Hotel"))->FindFirst(QStringLiteral("True"));
    EXPECT_EQ(adminQuery(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE datname = 'hotel' "
                                        "AND backend_type = 'client backend' AND pid <> pg_catalog.pg_backend_pid()")),
              QStringLiteral("1"));
    auto hotel = dbEngine().OpenDatabase(connectionFile("hotel"));
    const QDir csv(test::testDataFile(QStringLiteral("csv/hotel")));
    for (const QString& file : csv.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
        test::db::expectTableMatchesCsv(*hotel, QFileInfo(file).completeBaseName(), csv.filePath(file));
    auto movements = dbEngine().OpenDatabase(connectionFile("movimenti"));
    test::db::expectTableMatchesCsv(*movements, QStringLiteral("Movimenti"),
                                    test::testDataFile(QStringLiteral("csv/movimenti_medio/Movimenti.csv")));
}

TEST_F(PostgresBackend, QueriesFindAndOrderAsOnTheAccessFile)
{
    struct Case {
        const char* sql;
        const char* criteria;
        const char* column;
    };
    const Case cases[] = {
        {"Select * From Clienti Where Cognome = 'ROSSI'", "True", "Cognome"},
        {"Select * From Clienti Where Nome In ('NICCOLO', 'niccolò')", "True", "Nome"},  // accents count
        {"Select * From Clienti Where Citta In ('FORLÌ', 'cantù', 'Mondovì')", "True", "Citta"},
        {"Select * From Clienti Where Cognome <> 'esposito' And NumeroHotel = 1", "True", "Cognome"},
        {"Select * From Clienti Where Cognome > 'm' Order by Cognome Desc", "True", "Cognome"},
        {"Select * From Clienti Where Cognome Like 'ri*'", "True", "Cognome"},
        {"Select * From Clienti Where Cognome Like \"?icc*\" Or Cognome Like '[d-f]*'", "True", "Cognome"},
        {"Select * From Clienti Where Cognome Like 'ROS' & '*'", "True", "Cognome"},
        {"Select * From Clienti Order by Nome, Citta", "NumeroHotel = 2", "Nome"},        // "" and Null first
        {"Select * From Clienti Order by Note Desc", "True", "CodiceCliente"},             // Nulls last, ties stored
        {"Select * From [Prenotazioni] Where [Pagato] = True", "Importo > 500", "NumeroPrenotazione"},
        {"Select * From Prenotazioni where NumeroHotel = 1 and DataArrivo >= '20250101' Order by DataArrivo,NumeroPrenotazione;",
         "NumeroHotel = 1", "NumeroPrenotazione"},
        {"Select * From Prenotazioni Order by Camera", "DataPartenza Is Null Or Persone = 2", "NumeroPrenotazione"},
        {"Select ID From Tipi Where DataOra < #1/1/1900# Order By ID", "True", "ID"},
        {"Select Cognome & ', ' & Nome As Intestatario From Clienti Where NumeroHotel = 1", "True", "Intestatario"},
        {"Select * From Catering Order by Descrizione", "Sconto Is Not Null", "NumeroEvento"},
        {"Clienti", "Citta = 'FORLÌ' and NumeroHotel = 1", "Nome"},
        {"Select * From Clienti Where CodiceCliente = 5--3", "NumeroHotel = 1", "CodiceCliente"},
    };
    auto access = dbEngine().OpenDatabase(test::testDataFile(QStringLiteral("hotel.mdb")));
    auto server = dbEngine().OpenDatabase(connectionFile("hotel"));
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        auto a = access->OpenRecordset(sql);
        auto s = server->OpenRecordset(sql);
        QStringList names[2];
        for (int i = 0; i < a->Fields().Count(); ++i)
            names[0] << a->Fields().Item(i).Name();
        for (int i = 0; i < s->Fields().Count(); ++i)
            names[1] << s->Fields().Item(i).Name();
        EXPECT_EQ(names[1], names[0]) << c.sql;
        const QStringList expected = test::db::walk(*a, QString::fromUtf8(c.criteria), QString::fromUtf8(c.column));
        EXPECT_EQ(test::db::walk(*s, QString::fromUtf8(c.criteria), QString::fromUtf8(c.column)), expected) << c.sql;
        EXPECT_FALSE(expected.isEmpty()) << c.sql << ": a case that finds nothing proves little";
    }
}

TEST_F(PostgresBackend, NothingAQueryTriesIsWrittenOrKept)
{
    auto db = dbEngine().OpenDatabase(connectionFile("hotel"));
    const QString before = adminQuery(QStringLiteral("SELECT count(*) || ' ' || sum(hashtext(cognome)) FROM clienti"));
    const char* refused[] = {
        "Select * From Clienti Where pg_catalog.pg_terminate_backend(0)",  // not for the printing role
        "Select * From Clienti Where 1 = 1; Delete From Clienti",
        "Delete From Clienti",
        "Select * From Clienti Where 1 = (Select 1 From (Update Clienti Set Cognome = 'x' Returning 1) u)",
        "Select * From Clienti Where 1 = (Select 1 From pg_catalog.set_config('transaction_read_only', 'off', 0 = 1))",
    };
    for (const char* sql : refused) {
        const DatabaseError e = test::db::expectDatabaseError([&] { db->OpenRecordset(QString::fromUtf8(sql))->FindFirst(QStringLiteral("True")); });
        EXPECT_EQ(e.sql(), QString::fromUtf8(sql));
    }
    // What a query may do on its way (a large object, a setting for the session) lasts no longer
    // than its statement: the next one still cannot write.
    const char* undone[] = {
        "Select * From Clienti Where CodiceCliente > (Select count(*) From pg_catalog.lo_create(0))",
        "Select * From Clienti Where pg_catalog.set_config('default_transaction_read_only', 'off', 0 = 1) = 'off'",
    };
    for (const char* sql : undone) {
        auto rs = db->OpenRecordset(QString::fromUtf8(sql));
        rs->FindFirst(QStringLiteral("True"));
        EXPECT_FALSE(rs->NoMatch()) << sql;
    }
    test::db::expectDatabaseError([&] { db->OpenRecordset(QString::fromUtf8(refused[2]))->FindFirst(QStringLiteral("True")); });
    EXPECT_EQ(adminQuery(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_largeobject_metadata")), QStringLiteral("0"));
    EXPECT_EQ(adminQuery(QStringLiteral("SELECT count(*) || ' ' || sum(hashtext(cognome)) FROM clienti")), before);
}

TEST_F(PostgresBackend, AQueryPastTheTimeLimitIsStoppedAndNamed)
{
    auto db = dbEngine().OpenDatabase(connectionFile("hotel"));
    const auto limit = queryTimeLimit();
    setQueryTimeLimit(std::chrono::milliseconds(300));
    const QString sql = QStringLiteral("Select * From Clienti Where CodiceCliente In "
                                       "(With Recursive c(x) As (Select 1 Union All Select x + 1 From c) Select x From c Where x < 0)");
    const DatabaseError e = test::db::expectDatabaseError([&] { db->OpenRecordset(sql)->FindFirst(QStringLiteral("True")); });
    setQueryTimeLimit(limit);
    EXPECT_EQ(e.number(), err::QueryTimeout) << e.what();
    EXPECT_EQ(e.sql(), sql);
}

TEST_F(PostgresBackend, ImportRefusesWhatWouldReplaceOrMissAndCopiesWhatItIsTold)
{
    const QString file = importFile("hotel");
    const QString hotel = test::testDataFile(QStringLiteral("hotel.mdb"));
    const QString listing = adminQuery(QStringLiteral("SELECT string_agg(table_name, ',' ORDER BY table_position) FROM ostrivo.catalog"));
    EXPECT_EQ(test::db::expectDatabaseError([&] { importDatabase(hotel, file, {}); }).number(), err::InvalidOperation);
    EXPECT_EQ(test::db::expectDatabaseError([&] { importDatabase(hotel, file, {true, {QStringLiteral("Clienti"), QStringLiteral("Nessuna")}}); })
                  .number(),
              err::TableNotFound);
    EXPECT_EQ(adminQuery(QStringLiteral("SELECT count(*) FROM clienti")), QStringLiteral("40"));
    const std::vector<ImportProgress> copied = importDatabase(hotel, file, {true, {QStringLiteral("CLIENTI")}});
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].table, QStringLiteral("Clienti"));
    EXPECT_EQ(copied[0].rows, 40);
    // Replaced in its place: the listing keeps its order.
    EXPECT_EQ(adminQuery(QStringLiteral("SELECT string_agg(table_name, ',' ORDER BY table_position) FROM ostrivo.catalog")), listing);
}

TEST_F(PostgresBackend, NoPartOfAPasswordShowsInAMessage)
{
    const QString socket = QString::fromUtf8(QFile::encodeName(folder_->path()));
    const struct {
        QString uri;
        QStringList secret;  // what no message may hold
    } cases[] = {
        {QStringLiteral("postgresql://reports:segreto@/hotel?host=%1/nessuno").arg(socket), {QStringLiteral("segreto")}},
        {QStringLiteral("postgresql://u:Secret%ZZ99@host/db"), {QStringLiteral("Secret"), QStringLiteral("ZZ99")}},
        {QStringLiteral("postgresql://u:Secret%0099@host/db"), {QStringLiteral("Secret"), QStringLiteral("0099")}},
        {QStringLiteral("postgresql://u:Secret99@[host/db"), {QStringLiteral("Secret99")}},
        {QStringLiteral("postgresql://u:Sec@ret99@/db?host=%1").arg(socket), {QStringLiteral("Sec"), QStringLiteral("ret99")}},
        {QStringLiteral("postgresql://u:Sec/ret99@host/db"), {QStringLiteral("Sec"), QStringLiteral("ret99")}},
        {QStringLiteral("postgresql://u@host/db?password=Secret99&oops=1"), {QStringLiteral("Secret99")}},
    };
    const QString file = folder_->filePath(QStringLiteral("altrove.mdb"));
    const QString from = source("per-password", "CREATE TABLE t(a); INSERT INTO t VALUES (1);");
    for (const auto& c : cases) {
        test::writeFile(file, "# il server dell'albergo\n" + c.uri.toUtf8() + '\n');
        for (const DatabaseError& e : {test::db::expectDatabaseError([&] { dbEngine().OpenDatabase(file); }),
                                       test::db::expectDatabaseError([&] { importDatabase(from, file, {}); })}) {
            EXPECT_TRUE(e.description().contains(file)) << e.what();
            for (const QString& secret : c.secret)
                EXPECT_FALSE(e.description().contains(secret)) << e.what();
        }
    }
}

TEST_F(PostgresBackend, TheReadmesPrintingRoleMayOnlyReadAndASuperuserIsRefused)
{
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT rolsuper OR rolcreaterole OR rolcreatedb FROM pg_roles WHERE rolname = 'hotel_print'", "f"},
        {"SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member WHERE r.rolname = 'hotel_print'", "0"},
        {"SELECT has_table_privilege('hotel_print', 'public.clienti', 'SELECT')", "t"},
        {"SELECT has_table_privilege('hotel_print', 'ostrivo.catalog', 'SELECT')", "t"},
        {"SELECT has_table_privilege('hotel_print', 'public.clienti', 'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER')", "f"},
        {"SELECT pg_get_userbyid(relowner) FROM pg_class WHERE relname = 'clienti'", "hotel_import"},
        {"SELECT has_database_privilege('hotel_print', 'hotel', 'CREATE') OR has_database_privilege('hotel_print', 'hotel', 'TEMP')", "f"},
        {"SELECT has_schema_privilege('hotel_print', 'public', 'CREATE') OR has_schema_privilege('hotel_print', 'ostrivo', 'CREATE')", "f"},
        {"SELECT has_function_privilege('hotel_print', 'pg_catalog.pg_terminate_backend(integer, bigint)', 'EXECUTE')", "f"},
        {"SELECT has_function_privilege('hotel_print', 'pg_catalog.pg_cancel_backend(integer)', 'EXECUTE')", "f"},
        {"SELECT has_function_privilege('hotel_print', 'ostrivo.text_eq(text, text)', 'EXECUTE')", "t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adminQuery(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
    const QString superuser = folder_->filePath(QStringLiteral("superutente.mdb"));
    server_->createDatabase(QStringLiteral("superutente"), superuser);
    const DatabaseError e = test::db::expectDatabaseError([&] { dbEngine().OpenDatabase(superuser); });
    EXPECT_EQ(e.number(), err::InvalidOperation);
    EXPECT_TRUE(e.description().contains(QStringLiteral("superutente (postgres)"))) << e.what();
}

TEST_F(PostgresBackend, ImportRefusesNamesTheServerWouldMakeOneBeforeWritingAnything)
{
    freshDatabase("nomi");
    const struct {
        const char* sql;
        QStringList named;
    } cases[] = {
        {"CREATE TABLE [Città](a); CREATE TABLE [CITTÀ](b);", {QStringLiteral("Città"), QStringLiteral("CITTÀ")}},
        {"CREATE TABLE t([Città], [CITTÀ]);", {QStringLiteral("Città"), QStringLiteral("CITTÀ")}},
        {"CREATE TABLE t([!pos]);", {QStringLiteral("!pos")}},
    };
    for (const auto& c : cases) {
        const DatabaseError e = test::db::expectDatabaseError([&] { importDatabase(source("nomi", c.sql), importFile("nomi"), {}); });
        for (const QString& name : c.named)
            EXPECT_TRUE(e.description().contains(name)) << c.sql << ": " << e.what();
        EXPECT_EQ(adminQuery(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'ostrivo'"), QStringLiteral("nomi")),
                  QStringLiteral("0"))
            << c.sql;
    }
}

TEST_F(PostgresBackend, AnImportThatFailsHalfWayLeavesTheServerAsItWas)
{
    freshDatabase("tutto");
    const QString file = importFile("tutto");
    importDatabase(source("prima", "CREATE TABLE a(x TEXT); INSERT INTO a VALUES ('vecchia'); CREATE TABLE b(n INTEGER);"), file, {});
    // The server refuses the last table's value: the tables before it are not kept either.
    const QString later = source("dopo", "CREATE TABLE a(x TEXT); INSERT INTO a VALUES ('nuova'); CREATE TABLE c(x);"
                                         "CREATE TABLE b(n INTEGER); INSERT INTO b VALUES ('non un numero');");
    const DatabaseError e = test::db::expectDatabaseError([&] { importDatabase(later, file, {true, {}}); });
    EXPECT_TRUE(e.description().contains(QStringLiteral("tabella b"))) << e.what();
    EXPECT_EQ(adminQuery(QStringLiteral("SELECT string_agg(x, ',') FROM a"), QStringLiteral("tutto")), QStringLiteral("vecchia"));
    EXPECT_EQ(adminQuery(QStringLiteral("SELECT string_agg(table_name, ',' ORDER BY table_position) FROM ostrivo.catalog"),
                         QStringLiteral("tutto")),
              QStringLiteral("a,b"));
}

TEST_F(PostgresBackend, TablesNamedLikeTheServersOwnAreTheFilesTables)
{
    freshDatabase("omonimi");
    importDatabase(source("omonimi", "CREATE TABLE catalog(x); INSERT INTO catalog VALUES ('c1'), ('c2');"
                                     "CREATE TABLE pg_class(y); INSERT INTO pg_class VALUES ('p1');"),
                   importFile("omonimi"), {});
    auto db = dbEngine().OpenDatabase(connectionFile("omonimi"));
    EXPECT_EQ(db->TableDefs().Count(), 2);
    EXPECT_EQ(test::db::walk(*db->OpenRecordset(QStringLiteral("Select * From catalog")), QStringLiteral("True"), QStringLiteral("x")),
              QStringList({QStringLiteral("c1"), QStringLiteral("c2")}));
    EXPECT_EQ(test::db::walk(*db->OpenRecordset(QStringLiteral("pg_class")), QStringLiteral("True"), QStringLiteral("y")),
              QStringList({QStringLiteral("p1")}));
}

TEST_F(PostgresBackend, NoWaitForTheServerIsEndless)
{
    // Connecting: 10 seconds unless the URI says otherwise.
    const QString uri = readConnectionUri(connectionFile("hotel"));
    for (const auto& [text, limit] : {std::pair(uri, "10"), std::pair(uri + QStringLiteral("&connect_timeout=3"), "3")}) {
        PostgresSession session(text, QStringLiteral("x"));
        std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfo(session.handle()), PQconninfoFree);
        const PQconninfoOption* o = options.get();
        while (o->keyword && qstrcmp(o->keyword, "connect_timeout") != 0)
            ++o;
        EXPECT_STREQ(o->val, limit) << text.toStdString();
    }
    // A connection file that is a pipe is refused, not opened to wait for a writer (who comes
    // after 3 seconds, where the open would wait).
    const QByteArray pipe = QFile::encodeName(folder_->filePath(QStringLiteral("pipe.pg")));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    std::promise<void> done;
    std::thread writer([&, finished = done.get_future()] {
        if (finished.wait_for(std::chrono::seconds(3)) == std::future_status::timeout)
            ::close(::open(pipe.constData(), O_WRONLY | O_NONBLOCK));
    });
    QElapsedTimer clock;
    clock.start();
    const DatabaseError e = test::db::expectDatabaseError([&] { importDatabase(source("pipe", "CREATE TABLE t(a);"), QFile::decodeName(pipe), {}); });
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(e.description().contains(QStringLiteral("pipe"))) << e.what();
    done.set_value();
    writer.join();
    // A server that stops answering mid-query is given up at the query time limit (and the grace
    // for the server's own answer). Its process resumes in any case, after 15 seconds.
    PostgresSession session(uri, QStringLiteral("x"));
    const pid_t backend = PQbackendPID(session.handle());
    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    std::thread([backend] {
        std::this_thread::sleep_for(std::chrono::seconds(15));
        ::kill(backend, SIGCONT);
    }).detach();
    const auto limit = queryTimeLimit();
    setQueryTimeLimit(std::chrono::milliseconds(300));
    clock.restart();
    const DatabaseError silent = test::db::expectDatabaseError([&] { session.read(QStringLiteral("SELECT 1"), QStringLiteral("SELECT 1")); });
    EXPECT_LT(clock.elapsed(), 300 + std::chrono::milliseconds(PostgresSession::kServerGrace).count() + 1500);
    setQueryTimeLimit(limit);
    ::kill(backend, SIGCONT);
    EXPECT_EQ(silent.number(), err::QueryTimeout) << silent.what();
}
