/*
 * Dataset database (hmacc.fdb) of one company or person and one fiscal year:
 * the basic settings, accounts, settings registries, facilities and
 * departments, journal rows, the asset ledger KS_SISAN and the statement
 * tables of the blue-return settlement statement.
 *
 * Default character set SJIS_0208; amounts NUMERIC(18,4). Only the columns
 * that this program and its tools read and write are declared.
 */

/* Basic settings: one row, REC 1. */
CREATE TABLE ACCDEF1 (
    REC              INTEGER NOT NULL,
    GROUPID          INTEGER DEFAULT 0,
    ENTTEXT          VARCHAR(40) DEFAULT '',
    SERIAL           VARCHAR(20) DEFAULT '',
    TANTOU           INTEGER DEFAULT 0,
    GYOUSHU          INTEGER DEFAULT 0,
    DATATYPE         INTEGER DEFAULT 0,  /* 1 法人, 2 個人, 3 医療法人 */
    CODETYPE         INTEGER DEFAULT 0,  /* 個人: 1 一般, 2 不動産, 3 クリニック, 4 農業 */
    SCODE1           VARCHAR(20) DEFAULT '',  /* dataset code */
    SCODE2           VARCHAR(20) DEFAULT '',
    SKANA            VARCHAR(80) DEFAULT '',
    SHOUGOU          VARCHAR(80) DEFAULT '',  /* trade name */
    POST             VARCHAR(10) DEFAULT '',
    ADD1             VARCHAR(80) DEFAULT '',
    ADD2             VARCHAR(80) DEFAULT '',
    TEL              VARCHAR(20) DEFAULT '',
    AO_ADD1          VARCHAR(80) DEFAULT '',  /* blue-return particulars */
    AO_ADD2          VARCHAR(80) DEFAULT '',
    AO_KANA          VARCHAR(80) DEFAULT '',
    AO_SIMEI         VARCHAR(40) DEFAULT '',
    AO_GYOUSHU       VARCHAR(40) DEFAULT '',
    AO_YAGO          VARCHAR(80) DEFAULT '',
    AO_KANYU         VARCHAR(40) DEFAULT '',
    AO_TEL           VARCHAR(20) DEFAULT '',
    AO_SHOKUGYO1     VARCHAR(40) DEFAULT '',
    AO_SHOKUGYO2     VARCHAR(40) DEFAULT '',
    MAIL             VARCHAR(100) DEFAULT '',
    ZZKISHU          DATE,  /* first day of the year before the previous one; NULL: not set */
    ZKISHU           DATE,  /* first day of the previous year; NULL: not set */
    NENDO            INTEGER DEFAULT 0,  /* fiscal period number */
    KISHU            DATE,  /* first day of the fiscal year */
    KIMATU           DATE,  /* last day of the fiscal year */
    KAISI            DATE,  /* first day of the data */
    SIME             INTEGER DEFAULT 99,  /* closing day of the month; 99 month end */
    KAISINO          INTEGER DEFAULT 1,  /* start month within the fiscal year */
    GENGOU_FLG       INTEGER DEFAULT 0,
    GENGOU_HOSEI     INTEGER DEFAULT 0,
    GENGOU_NAME      VARCHAR(10) DEFAULT '',
    YAKUMEI1         VARCHAR(20) DEFAULT '',
    YAKUMEI2         VARCHAR(20) DEFAULT '',
    YAKUMEI3         VARCHAR(20) DEFAULT '',
    OLD_TAX_RATE1    NUMERIC(18,4) DEFAULT 0,
    OLD_TAX_RATE2    NUMERIC(18,4) DEFAULT 0,
    OLD_TAX_RATE3    NUMERIC(18,4) DEFAULT 0,
    OLD_TAX_RATE4    NUMERIC(18,4) DEFAULT 0,
    OLD_TAX_RATE5    NUMERIC(18,4) DEFAULT 0,
    NEW_TAX_RATE1    NUMERIC(18,4) DEFAULT 0,
    NEW_TAX_RATE2    NUMERIC(18,4) DEFAULT 0,
    NEW_TAX_RATE3    NUMERIC(18,4) DEFAULT 0,
    NEW_TAX_RATE4    NUMERIC(18,4) DEFAULT 0,
    NEW_TAX_RATE5    NUMERIC(18,4) DEFAULT 0,
    CHG_DAYS1        DATE,
    CHG_DAYS2        DATE,
    CHG_DAYS3        DATE,
    CHG_DAYS4        DATE,
    CHG_DAYS5        DATE,
    CALCU            INTEGER DEFAULT 0,
    TAXU_HASUU       INTEGER DEFAULT 0,
    TAXH_HASUU       INTEGER DEFAULT 0,
    TAXDEFUH         INTEGER DEFAULT 0,
    TAXKANNI         INTEGER DEFAULT 0,
    TAXJIGYOU        INTEGER DEFAULT 0,
    GENKAPRINT       INTEGER DEFAULT 0,
    KANSA_LOCK       INTEGER DEFAULT 0,
    KANSA_FIXDATE    DATE,
    KANSA_DATE       DATE,
    TEGATADICSW      INTEGER DEFAULT 0,
    CASHFLOWSW       INTEGER DEFAULT 0,
    SDAI_HASUU1      INTEGER DEFAULT 0,  /* rounding of depreciation amounts */
    SDAI_HASUU2      INTEGER DEFAULT 0,  /* rounding of the 5 % limit of the old rules */
    CONVERT          INTEGER DEFAULT 0,
    SHOUHYOU         INTEGER DEFAULT 0,
    SITEN            INTEGER DEFAULT 0,  /* number of facilities */
    BUMON            INTEGER DEFAULT 0,  /* department switch */
    DATALOCK         INTEGER DEFAULT 0,
    GENKA_USE        INTEGER DEFAULT 0,
    GENKA_HWORD1     VARCHAR(20) DEFAULT '',
    GENKA_HWORD2     VARCHAR(20) DEFAULT '',
    GENKA_HWORD3     VARCHAR(20) DEFAULT '',
    GENKA_HWORD4     VARCHAR(20) DEFAULT '',
    GENKA_HWORD5     VARCHAR(20) DEFAULT '',
    GENKA_HWORD6     VARCHAR(20) DEFAULT '',
    FUMEI_KCODE      VARCHAR(10) DEFAULT '',  /* account code of the suspense account */
    PASWORD          VARCHAR(32) DEFAULT '',  /* the accounting product's data password field */
    KESSAN_KIKAN     INTEGER DEFAULT 0,
    CASHFLOW_KIKAN1  INTEGER DEFAULT 0,
    CASHFLOW_KIKAN2  INTEGER DEFAULT 0,
    SDAI_HASUU3      INTEGER DEFAULT 0,  /* rounding of the business-use share */
    WEB_HOLDER       VARCHAR(100) DEFAULT '',
    KURIKOSI1        INTEGER DEFAULT 0,
    KURIKOSI2        INTEGER DEFAULT 0,
    CONSTRAINT PK_ACCDEF1 PRIMARY KEY (REC)
);

/* Accounts that the framework resolves by name (現金, 諸口, ...). */
CREATE TABLE ACCDEF2 (
    KNAME  VARCHAR(40) NOT NULL,
    KCODE  VARCHAR(10) DEFAULT '' NOT NULL,
    CONSTRAINT PK_ACCDEF2 PRIMARY KEY (KNAME)
);

/* Data version history; REC 1 is the version of the data. */
CREATE TABLE ACCVERSION (
    REC     INTEGER NOT NULL,
    MAJOR   INTEGER DEFAULT 0 NOT NULL,
    MINOR1  INTEGER DEFAULT 0 NOT NULL,
    MINOR2  INTEGER DEFAULT 0 NOT NULL,
    CONSTRAINT PK_ACCVERSION PRIMARY KEY (REC)
);

/* Names of totals per total group ("5880", ...). */
CREATE TABLE ACCTOTALNAME (
    KGROUP     VARCHAR(10) NOT NULL,
    PLUSNAME   VARCHAR(40) DEFAULT '',
    MINUSNAME  VARCHAR(40) DEFAULT '',
    TOTALNAME  VARCHAR(40) DEFAULT '',
    CONSTRAINT PK_ACCTOTALNAME PRIMARY KEY (KGROUP)
);

/* Chart of accounts: internal code and the user's code. */
CREATE TABLE KAMOKUMST (
    KCODE     VARCHAR(10) NOT NULL,
    USERCODE  VARCHAR(10) DEFAULT '' NOT NULL,
    KNAME     VARCHAR(40) DEFAULT '',
    CONSTRAINT PK_KAMOKUMST PRIMARY KEY (KCODE)
);

/* Settings registry of the dataset: typed name-value rows. */
CREATE TABLE ACCREG (
    AGROUP  VARCHAR(40) NOT NULL,
    ACODE   VARCHAR(60) NOT NULL,
    ATYPE   VARCHAR(10) DEFAULT '',
    ATEXT   VARCHAR(2000) DEFAULT '',
    CONSTRAINT PK_ACCREG PRIMARY KEY (AGROUP, ACODE)
);

/* Large settings: pictures (画像, BMP, JPG) and memos (メモ). */
CREATE TABLE ACCREG_BLOB_BINARY (
    FGROUP  VARCHAR(40) NOT NULL,
    FKEY    VARCHAR(60) NOT NULL,
    FTYPE   VARCHAR(10) DEFAULT '',
    FVALUE  BLOB SUB_TYPE BINARY,
    CONSTRAINT PK_ACCREG_BLOB_BINARY PRIMARY KEY (FGROUP, FKEY)
);

/* Text registry of the reporting facilities. */
CREATE TABLE MSD_HOUKOKU (
    MDGROUP  VARCHAR(40) NOT NULL,
    MDCODE   VARCHAR(60) NOT NULL,
    MDTYPE   VARCHAR(10) DEFAULT '',
    MDTEXT1  VARCHAR(2000) DEFAULT '',
    CONSTRAINT PK_MSD_HOUKOKU PRIMARY KEY (MDGROUP, MDCODE)
);

/* Asset ledger: one row per fixed asset, figures of the dataset's fiscal year. */
CREATE TABLE KS_SISAN (
    REC                        INTEGER NOT NULL,  /* asset number */
    SCODE                      VARCHAR(10) DEFAULT '',  /* facility */
    KANRI                      VARCHAR(20) DEFAULT '',  /* management number (list order) */
    KCODE                      VARCHAR(10) DEFAULT '',
    HCODE                      VARCHAR(10) DEFAULT '',
    BCODE                      VARCHAR(10) DEFAULT '',
    MEISYOU                    VARCHAR(20) DEFAULT '',  /* asset name */
    SURYO                      NUMERIC(18,4) DEFAULT 0,  /* quantity */
    JYOKYO                     INTEGER DEFAULT 0,
    GSKAHI                     INTEGER DEFAULT 0,
    GSHOUHOU                   INTEGER DEFAULT 0,  /* method 1..6; 5 small asset */
    GSSISANZEI                 INTEGER DEFAULT 0,
    SYUTODATE                  DATE,  /* acquisition date */
    SYUTOSWK                   INTEGER DEFAULT 0,
    SIHAKCODE                  VARCHAR(10) DEFAULT '',
    SIHAHCODE                  VARCHAR(10) DEFAULT '',
    KOUNYUTAXCODE              INTEGER DEFAULT 0,
    KOUNYUKIN                  NUMERIC(18,4) DEFAULT 0,
    KOUNYUTAX                  NUMERIC(18,4) DEFAULT 0,
    KOUNYUTAXCALCU             INTEGER DEFAULT 0,
    ISINPKOUNYUTAX             INTEGER DEFAULT 0,
    SYUTOKIN                   NUMERIC(18,4) DEFAULT 0,  /* acquisition cost */
    ISINPSYUTOKIN              INTEGER DEFAULT 0,
    KISYUMISYOUKIN             NUMERIC(18,4) DEFAULT 0,  /* book value at the start of the year */
    KISOKIN                    NUMERIC(18,4) DEFAULT 0,  /* depreciation base */
    ISINPKISOKIN               INTEGER DEFAULT 0,
    TAIYOUYY                   INTEGER DEFAULT 0,  /* useful life; lease months for method 6 */
    SYOURITU                   NUMERIC(18,4) DEFAULT 0,  /* rate as a decimal fraction */
    ISINPSYOURITU              INTEGER DEFAULT 0,
    JYOBAI                     INTEGER DEFAULT 0,  /* 1 retired, 2 sold */
    GENSYODATE                 DATE,
    GENSYOSWK                  INTEGER DEFAULT 0,
    SYUNYUKCODE                VARCHAR(10) DEFAULT '',
    SYUNYUHCODE                VARCHAR(10) DEFAULT '',
    BAIKYAKUTAXCODE            INTEGER DEFAULT 0,
    BAIKYAKUKIN                NUMERIC(18,4) DEFAULT 0,
    BAIKYAKUTAX                NUMERIC(18,4) DEFAULT 0,
    BAIKYAKUTAXCALCU           INTEGER DEFAULT 0,
    ISINPBAIKYAKUTAX           INTEGER DEFAULT 0,
    SYOUKIKANSTR               INTEGER DEFAULT 0,  /* first depreciation month of the year */
    SYOUKIKANEND               INTEGER DEFAULT 0,  /* last depreciation month of the year */
    ISINPSYOUKIKAN             INTEGER DEFAULT 0,
    FUTUSYOUKIN                NUMERIC(18,4) DEFAULT 0,  /* ordinary depreciation */
    ISINPFUTUSYOUKIN           INTEGER DEFAULT 0,
    WARISYOUKIN                NUMERIC(18,4) DEFAULT 0,  /* additional depreciation */
    SYOUKINKEI                 NUMERIC(18,4) DEFAULT 0,  /* total depreciation */
    MATUMISYOUKIN              NUMERIC(18,4) DEFAULT 0,  /* book value at the end of the year */
    TEKIYO                     VARCHAR(50) DEFAULT '',
    TRANSKBN                   INTEGER DEFAULT 0,
    ZANKAHOSYOUGAKU            NUMERIC(18,4) DEFAULT 0,  /* guaranteed residual value (lease) */
    JIGYOUWARIAI               NUMERIC(18,4) DEFAULT 100,  /* business-use share, older column */
    JIGYOUWARIAI_NEW           NUMERIC(18,4) DEFAULT 100,  /* business-use share in percent */
    KAITEISYUTOKUKAGAKU        NUMERIC(18,4) DEFAULT 0,
    KAITEISYUTOKUKAGAKU_INPUT  NUMERIC(18,4) DEFAULT 0,
    ISINPKAITEISYUTOKUKAGAKU   INTEGER DEFAULT 0,
    TEIRITU250                 INTEGER DEFAULT 0,
    TEIRITU200                 INTEGER DEFAULT 0,
    TAIYONENSU200              INTEGER DEFAULT 0,
    SYUTOKUKAGAKUCHOSEI        NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_KS_SISAN PRIMARY KEY (REC)
);

/* Facilities an operator uses (full operator code). */
CREATE TABLE OPDEFSISETU (
    OPCODE  INTEGER NOT NULL,
    SCODE   VARCHAR(10) NOT NULL,
    CONSTRAINT PK_OPDEFSISETU PRIMARY KEY (OPCODE, SCODE)
);

/* Operators licensed for this dataset (full operator code). */
CREATE TABLE OPLICENSE (
    OPCODE  INTEGER NOT NULL,
    CONSTRAINT PK_OPLICENSE PRIMARY KEY (OPCODE)
);

/* Facilities (head office and branches). XSTR holds key=value lines (COLOR=...). */
CREATE TABLE SISETUMST (
    SCODE        VARCHAR(10) NOT NULL,
    SNAME        VARCHAR(40) DEFAULT '',
    MB_JIGYOU    INTEGER DEFAULT 1,  /* business kind of a medical facility */
    XSTR         VARCHAR(1000) DEFAULT '',
    SIWAKECOUNT  INTEGER DEFAULT 0,  /* valid journal rows */
    CONSTRAINT PK_SISETUMST PRIMARY KEY (SCODE)
);

CREATE TABLE BUMONMST (
    BCODE  VARCHAR(10) NOT NULL,
    BNAME  VARCHAR(40) DEFAULT '',
    CONSTRAINT PK_BUMONMST PRIMARY KEY (BCODE)
);

/* Journal rows; DELFLG 1 and 2 mark updated and deleted rows. */
CREATE TABLE SIWAKE (
    REC       INTEGER NOT NULL,
    SCODE     VARCHAR(10) DEFAULT '',
    DENDATE   DATE,
    TAISHAKU  INTEGER DEFAULT 0,
    KCODE     VARCHAR(10) DEFAULT '',
    KINGAKU   NUMERIC(18,4) DEFAULT 0,
    TEKIYO    VARCHAR(50) DEFAULT '',
    DELFLG    INTEGER DEFAULT 0,
    CONSTRAINT PK_SIWAKE PRIMARY KEY (REC)
);

/* Operators working in the dataset; emptied after a restore. */
CREATE TABLE OPINF (
    OPCODE     INTEGER NOT NULL,
    PCNAME     VARCHAR(64) DEFAULT '',
    LOGONTIME  TIMESTAMP,
    CONSTRAINT PK_OPINF PRIMARY KEY (OPCODE)
);

/* Opening and closing balances of the balance-sheet groups. */
CREATE TABLE EXTERKS (
    KGROUP   VARCHAR(10) NOT NULL,
    KISYUZAN NUMERIC(18,4) DEFAULT 0,
    KIMATUZAN NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_EXTERKS PRIMARY KEY (KGROUP)
);

/* Statement tables of the blue-return settlement statement. This program
   fills the statement's amounts without passing them on, so each table keeps
   a common row shape: row number, a name, two texts and three amounts. */
CREATE TABLE AO_SINKOKU (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_SINKOKU PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_KYUUYO (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_KYUUYO PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_RISI (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_RISI PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_TIDAI (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_TIDAI PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_HOUSHU (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_HOUSHU PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_NOTE (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_NOTE PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_URIAGE (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_URIAGE PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_FUDOUSAN (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_FUDOUSAN PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_SYUNYU (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_SYUNYU PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_SYUNYU_ZASHUU (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_SYUNYU_ZASHUU PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_NOUSANBUTUIGAI (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_NOUSANBUTUIGAI PRIMARY KEY (ROWNO)
);
CREATE TABLE AO_YATOININHI (
    ROWNO     INTEGER NOT NULL,
    NAME      VARCHAR(80) DEFAULT '',
    TEXT1     VARCHAR(200) DEFAULT '',
    TEXT2     VARCHAR(200) DEFAULT '',
    KINGAKU1  NUMERIC(18,4) DEFAULT 0,
    KINGAKU2  NUMERIC(18,4) DEFAULT 0,
    KINGAKU3  NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT PK_AO_YATOININHI PRIMARY KEY (ROWNO)
);

CREATE INDEX IX_KS_SISAN_KANRI ON KS_SISAN (KANRI, REC);
CREATE INDEX IX_SIWAKE_SCODE ON SIWAKE (SCODE);
