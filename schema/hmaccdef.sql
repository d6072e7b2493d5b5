/*
 * System database of an installation (hmaccdef.fdb): operators and their
 * logons, the data list of every dataset, per-operator screen settings, the
 * system common variables, the era table, the data places and the saved search
 * conditions of the data selection dialog; with the logon procedure and the
 * server file routines.
 *
 * Default character set SJIS_0208 (code page 932 on the wire); amounts are
 * NUMERIC(18,4). Texts that list filters compare with '' are NOT NULL DEFAULT ''.
 * Paths handed to the server routines are byte strings (CHARACTER SET OCTETS)
 * holding UTF-8: a SJIS_0208 connection cannot pass characters outside
 * JIS X 0208 (IBM extension kanji such as 髙) into a UTF8 declaration, while
 * bytes travel unchanged.
 */

CREATE TABLE OPERATOR (
    GROUPID       INTEGER NOT NULL,
    OPCODE        INTEGER NOT NULL,            /* login code within the group */
    OPNAME        VARCHAR(40) DEFAULT '' NOT NULL,
    PASSHASH      VARCHAR(128) CHARACTER SET ASCII,  /* argon2id (crypto_pwhash_str), never the password */
    JOBLEVEL      INTEGER DEFAULT 0 NOT NULL,  /* 9: administrator */
    JIMUSHO       INTEGER DEFAULT 0 NOT NULL,  /* 1: may use every dataset */
    OKINIIRI      INTEGER DEFAULT 0 NOT NULL,
    MYNUMBER_ADM  INTEGER DEFAULT 0 NOT NULL,  /* 1: personal-number administrator */
    CONSTRAINT PK_OPERATOR PRIMARY KEY (GROUPID, OPCODE)
);

/* One row per operator logged on; OPCODE is the full operator code
   (GROUPID * 10000 + login code). ATTACHMENTID is the logon's attachment to
   this database: a row whose attachment the server no longer has was left by
   a program that ended without logging off (a crash, a lost computer). */
CREATE TABLE LOGONUSERLIST (
    OPCODE        INTEGER NOT NULL,
    GROUPID       INTEGER DEFAULT 0 NOT NULL,
    LOGINCODE     INTEGER DEFAULT 0 NOT NULL,
    PCNAME        VARCHAR(64) DEFAULT '' NOT NULL,
    APPVERSION    INTEGER DEFAULT 0 NOT NULL,
    LOGONTIME     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    ATTACHMENTID  BIGINT,
    CONSTRAINT PK_LOGONUSERLIST PRIMARY KEY (OPCODE)
);

/* Wrong passwords of an operator since the last logon that succeeded. From
   the third one in a row, the next attempt is answered only after a wait
   that doubles with each failure (2 s, 4 s, ... at most 60 s), so guessing
   costs time while the operator is never locked out for good. */
CREATE TABLE LOGONFAILURE (
    GROUPID      INTEGER NOT NULL,
    OPCODE       INTEGER NOT NULL,  /* login code within the group */
    FAILURES     INTEGER DEFAULT 0 NOT NULL,
    LASTFAILURE  TIMESTAMP,
    CONSTRAINT PK_LOGONFAILURE PRIMARY KEY (GROUPID, OPCODE)
);

/* Screen settings per operator code. Reserve2 and Reserve4 hold switches bit by bit. */
CREATE TABLE SYSDEF (
    OPCODE              INTEGER NOT NULL,
    SankakuPlus         INTEGER DEFAULT 1,
    ColHeaderColor      INTEGER DEFAULT 0,
    ColHeaderGradColor1 INTEGER DEFAULT 0,
    ColHeaderGradColor2 INTEGER DEFAULT 0,
    NetColor1           INTEGER DEFAULT 14155735,
    NetColor2           INTEGER DEFAULT 14155735,
    PLineColor1         INTEGER DEFAULT 30976,
    PLineColor2         INTEGER DEFAULT 30976,
    DICSWITCH           INTEGER DEFAULT 0,
    DicTekAuto          INTEGER DEFAULT 1,
    DicTorAuto          INTEGER DEFAULT 1,
    Reserve1            INTEGER DEFAULT 0,
    Reserve2            INTEGER DEFAULT 0,
    Reserve3            INTEGER DEFAULT 0,
    Reserve4            INTEGER DEFAULT 0,
    Reserve5            INTEGER DEFAULT 0,
    ZenkaiDrive         VARCHAR(260) DEFAULT '',  /* shared folder chosen last */
    CONSTRAINT PK_SYSDEF PRIMARY KEY (OPCODE)
);

/* Installation-wide rows: REC 10 the office (SSTR lines NAME=, JYUSHO=, TEL=),
   REC 20 RESERVE1 = free data selection. */
CREATE TABLE SYSTEMINI (
    REC       INTEGER NOT NULL,
    RESERVE1  INTEGER DEFAULT 0,
    RESERVE2  INTEGER DEFAULT 0,
    RESERVE3  INTEGER DEFAULT 0,
    RESERVE4  INTEGER DEFAULT 0,
    RESERVE5  INTEGER DEFAULT 0,
    SSTR      BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_SYSTEMINI PRIMARY KEY (REC)
);

/* System common variables: typed name-value rows per operator code. */
CREATE TABLE SYSREG (
    OPCODE  INTEGER NOT NULL,
    SCODE   VARCHAR(60) NOT NULL,
    STYPE   VARCHAR(10) DEFAULT '',
    STEXT   VARCHAR(1000) DEFAULT '',
    CONSTRAINT PK_SYSREG PRIMARY KEY (OPCODE, SCODE)
);

/* Japanese eras: name, sign letter, first day, year offset. */
CREATE TABLE GENGO (
    GNAME       VARCHAR(10) NOT NULL,
    GSIGN       VARCHAR(2) DEFAULT '',
    STARTDATE   DATE NOT NULL,
    YEAROFFSET  INTEGER NOT NULL,
    CONSTRAINT PK_GENGO PRIMARY KEY (STARTDATE)
);

/* The data list: one row per dataset area of the group. */
CREATE TABLE DATALIST (
    REC          INTEGER NOT NULL,
    GROUPID      INTEGER NOT NULL,
    PASNAME      VARCHAR(260) DEFAULT '' NOT NULL,
    ENTTEXT      VARCHAR(40) DEFAULT '' NOT NULL,
    SHOUGOU      VARCHAR(80) DEFAULT '' NOT NULL,
    NETDRIVE     INTEGER DEFAULT 0 NOT NULL,
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    NENDO        INTEGER DEFAULT 0,
    KISHU        DATE,
    KIMATU       DATE,
    DATALOCK     INTEGER DEFAULT 0 NOT NULL,
    KYOYULOCK    INTEGER DEFAULT 0 NOT NULL,
    TANTOU       INTEGER DEFAULT 0,
    VER_MAJOR    INTEGER DEFAULT 0,
    VER_MINOR1   INTEGER DEFAULT 0,
    VER_MINOR2   INTEGER DEFAULT 0,
    VER_TEXT     VARCHAR(40) DEFAULT '',
    UPDATE_LOCK  INTEGER DEFAULT 0,
    GASSAN       INTEGER DEFAULT 0 NOT NULL,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATA_STATUS  INTEGER DEFAULT 0,
    YOBI1        VARCHAR(100) DEFAULT '',
    YOBI2        VARCHAR(100) DEFAULT '',
    YOBI3        VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_DATALIST PRIMARY KEY (GROUPID, REC)
);
CREATE INDEX IX_DATALIST_PASNAME ON DATALIST COMPUTED BY (UPPER(PASNAME));

/* Parent rows per server data place. */
CREATE TABLE DATALIST_EX (
    DATAPLACEREC INTEGER NOT NULL,
    REC          INTEGER NOT NULL,
    GROUPID      INTEGER NOT NULL,
    PASNAME      VARCHAR(260) DEFAULT '' NOT NULL,
    ENTTEXT      VARCHAR(40) DEFAULT '' NOT NULL,
    SHOUGOU      VARCHAR(80) DEFAULT '' NOT NULL,
    NETDRIVE     INTEGER DEFAULT 0 NOT NULL,
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    NENDO        INTEGER DEFAULT 0,
    KISHU        DATE,
    KIMATU       DATE,
    DATALOCK     INTEGER DEFAULT 0 NOT NULL,
    KYOYULOCK    INTEGER DEFAULT 0 NOT NULL,
    TANTOU       INTEGER DEFAULT 0,
    VER_MAJOR    INTEGER DEFAULT 0,
    VER_MINOR1   INTEGER DEFAULT 0,
    VER_MINOR2   INTEGER DEFAULT 0,
    VER_TEXT     VARCHAR(40) DEFAULT '',
    UPDATE_LOCK  INTEGER DEFAULT 0,
    GASSAN       INTEGER DEFAULT 0 NOT NULL,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATA_STATUS  INTEGER DEFAULT 0,
    YOBI1        VARCHAR(100) DEFAULT '',
    YOBI2        VARCHAR(100) DEFAULT '',
    YOBI3        VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_DATALIST_EX PRIMARY KEY (DATAPLACEREC, GROUPID, REC)
);

/* Child datasets (ROWNO 1, 2, ...) of consolidation parents. */
CREATE TABLE CHILD_DATALIST (
    REC          INTEGER NOT NULL,
    ROWNO        INTEGER NOT NULL,
    GROUPID      INTEGER NOT NULL,
    PASNAME      VARCHAR(260) DEFAULT '' NOT NULL,
    ENTTEXT      VARCHAR(40) DEFAULT '' NOT NULL,
    SHOUGOU      VARCHAR(80) DEFAULT '' NOT NULL,
    NETDRIVE     INTEGER DEFAULT 0 NOT NULL,
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    NENDO        INTEGER DEFAULT 0,
    KISHU        DATE,
    KIMATU       DATE,
    DATALOCK     INTEGER DEFAULT 0 NOT NULL,
    KYOYULOCK    INTEGER DEFAULT 0 NOT NULL,
    TANTOU       INTEGER DEFAULT 0,
    VER_MAJOR    INTEGER DEFAULT 0,
    VER_MINOR1   INTEGER DEFAULT 0,
    VER_MINOR2   INTEGER DEFAULT 0,
    VER_TEXT     VARCHAR(40) DEFAULT '',
    UPDATE_LOCK  INTEGER DEFAULT 0,
    GASSAN       INTEGER DEFAULT 10 NOT NULL,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATA_STATUS  INTEGER DEFAULT 0,
    YOBI1        VARCHAR(100) DEFAULT '',
    YOBI2        VARCHAR(100) DEFAULT '',
    YOBI3        VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_CHILD_DATALIST PRIMARY KEY (GROUPID, REC, ROWNO)
);

/* Rows of a shared server folder as seen under one drive letter. */
CREATE TABLE SERVERDATALIST (
    DRIVELETTER  VARCHAR(1) NOT NULL,
    REC          INTEGER NOT NULL,
    GROUPID      INTEGER NOT NULL,
    PASNAME      VARCHAR(260) DEFAULT '' NOT NULL,
    ENTTEXT      VARCHAR(40) DEFAULT '' NOT NULL,
    SHOUGOU      VARCHAR(80) DEFAULT '' NOT NULL,
    NETDRIVE     INTEGER DEFAULT 0 NOT NULL,
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    NENDO        INTEGER DEFAULT 0,
    KISHU        DATE,
    KIMATU       DATE,
    DATALOCK     INTEGER DEFAULT 0 NOT NULL,
    KYOYULOCK    INTEGER DEFAULT 0 NOT NULL,
    TANTOU       INTEGER DEFAULT 0,
    VER_MAJOR    INTEGER DEFAULT 0,
    VER_MINOR1   INTEGER DEFAULT 0,
    VER_MINOR2   INTEGER DEFAULT 0,
    VER_TEXT     VARCHAR(40) DEFAULT '',
    UPDATE_LOCK  INTEGER DEFAULT 0,
    GASSAN       INTEGER DEFAULT 0 NOT NULL,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATA_STATUS  INTEGER DEFAULT 0,
    YOBI1        VARCHAR(100) DEFAULT '',
    YOBI2        VARCHAR(100) DEFAULT '',
    YOBI3        VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_SERVERDATALIST PRIMARY KEY (DRIVELETTER, GROUPID, REC)
);

CREATE TABLE CHILD_SERVERDATALIST (
    DRIVELETTER  VARCHAR(1) NOT NULL,
    REC          INTEGER NOT NULL,
    ROWNO        INTEGER NOT NULL,
    GROUPID      INTEGER NOT NULL,
    PASNAME      VARCHAR(260) DEFAULT '' NOT NULL,
    ENTTEXT      VARCHAR(40) DEFAULT '' NOT NULL,
    SHOUGOU      VARCHAR(80) DEFAULT '' NOT NULL,
    NETDRIVE     INTEGER DEFAULT 0 NOT NULL,
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    NENDO        INTEGER DEFAULT 0,
    KISHU        DATE,
    KIMATU       DATE,
    DATALOCK     INTEGER DEFAULT 0 NOT NULL,
    KYOYULOCK    INTEGER DEFAULT 0 NOT NULL,
    TANTOU       INTEGER DEFAULT 0,
    VER_MAJOR    INTEGER DEFAULT 0,
    VER_MINOR1   INTEGER DEFAULT 0,
    VER_MINOR2   INTEGER DEFAULT 0,
    VER_TEXT     VARCHAR(40) DEFAULT '',
    UPDATE_LOCK  INTEGER DEFAULT 0,
    GASSAN       INTEGER DEFAULT 10 NOT NULL,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATA_STATUS  INTEGER DEFAULT 0,
    YOBI1        VARCHAR(100) DEFAULT '',
    YOBI2        VARCHAR(100) DEFAULT '',
    YOBI3        VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_CHILD_SERVERDATALIST PRIMARY KEY (DRIVELETTER, GROUPID, REC, ROWNO)
);

/* Server data areas: place 0 is the standard one (DATALIST). */
CREATE TABLE DATAPLACEMAN (
    REC       INTEGER NOT NULL,
    ORDERKBN  INTEGER DEFAULT 0,
    NAME      VARCHAR(40) DEFAULT '' NOT NULL,
    PATH      VARCHAR(260) DEFAULT '',
    CONSTRAINT PK_DATAPLACEMAN PRIMARY KEY (REC)
);

/* Search condition of the data selection dialog per operator and list kind. */
CREATE TABLE KENSAKUJYOKEN (
    OPCODE      INTEGER NOT NULL,
    LISTTYPE    INTEGER NOT NULL,
    JYOKENUSE   INTEGER DEFAULT 0,
    DATATYPE    INTEGER DEFAULT 0,
    CODETYPE    INTEGER DEFAULT 0,
    DATACODE    VARCHAR(20) DEFAULT '',
    DATANAME    VARCHAR(40) DEFAULT '',
    TANTO       VARCHAR(40) DEFAULT '',
    DATAVER     VARCHAR(20) DEFAULT '',
    DATAVER2    VARCHAR(20) DEFAULT '',
    SEIHINNAME  VARCHAR(40) DEFAULT '',
    SORTCOL     INTEGER DEFAULT 0,
    SORTTYPE    INTEGER DEFAULT 0,
    YOBI1       VARCHAR(100) DEFAULT '',
    YOBI2       VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_KENSAKUJYOKEN PRIMARY KEY (OPCODE, LISTTYPE)
);

/* ---- Server routines (UDR module rendo_udr, built in server/) ---- */

/* 1 when the password matches the stored argon2id hash, else 0 (also for an
   empty or malformed hash). */
CREATE FUNCTION RENDO_PASSWORD_MATCHES (
    PASSHASH  VARCHAR(128) CHARACTER SET OCTETS,
    PASSWORD  VARCHAR(64) CHARACTER SET OCTETS)
RETURNS SMALLINT
EXTERNAL NAME 'rendo_udr!password_matches' ENGINE UDR;

/* A new salted argon2id hash of a password, for setting an operator's password:
   UPDATE OPERATOR SET PASSHASH = RENDO_PASSWORD_HASH(:PASSWORD) WHERE ... */
CREATE FUNCTION RENDO_PASSWORD_HASH (
    PASSWORD  VARCHAR(64) CHARACTER SET OCTETS)
RETURNS VARCHAR(128) CHARACTER SET OCTETS
EXTERNAL NAME 'rendo_udr!password_hash' ENGINE UDR;

/* The three routines below answer only an attachment that holds a logon
   record (LOGONUSERLIST.ATTACHMENTID, written by LOGONUSERTEST): any other
   caller gets the engine's "no permission" error (335544352).

   File operations inside the installation's data folders on the server.
   MODE is the operation's name: 'FEXIST', 'FCOPY' (FILEPATH1 to FILEPATH2),
   'FDEL'. WBOOL 1: done (or, for FEXIST, the file exists); 2: refused, the
   file (to copy, replace or delete) is a database that an attachment holds
   open; 0 otherwise, and for every path outside the data folders or reached
   through a symbolic link. */
CREATE PROCEDURE FILEOPERATION (
    MODE       VARCHAR(10),
    FILEPATH1  VARCHAR(4000) CHARACTER SET OCTETS,
    FILEPATH2  VARCHAR(4000) CHARACTER SET OCTETS)
RETURNS (WBOOL INTEGER)
EXTERNAL NAME 'rendo_udr!fileoperation' ENGINE UDR;

/* Folder operations: MODE 'DEXIST', 'MKDIR' (with every missing parent),
   'RMDIR' (an empty folder). */
CREATE PROCEDURE DIRECTORYTEST (
    MODE       VARCHAR(10),
    FILEPATH1  VARCHAR(4000) CHARACTER SET OCTETS)
RETURNS (WBOOL INTEGER)
EXTERNAL NAME 'rendo_udr!directorytest' ENGINE UDR;

/* This server keeps long names: the path comes back in its normal form
   (one '/' between elements, no '.' elements, no trailing '/'). */
CREATE PROCEDURE LONGTOSHORTFILENAME (
    LONGNAME  VARCHAR(4000) CHARACTER SET OCTETS)
RETURNS (SHORTNAME VARCHAR(4000) CHARACTER SET OCTETS)
EXTERNAL NAME 'rendo_udr!longtoshortfilename' ENGINE UDR;

SET TERM ^ ;

/* Logon of an operator of the group: NUM 1 logged on; 0 logged on, taking
   over an earlier logon record of the same computer or one whose attachment
   has ended (a program that crashed or lost its computer; in stand-alone use
   every earlier record is such a one); -1 unknown code or wrong password;
   -3 logged on from another computer that is still attached; -4 too many
   wrong passwords in a row: try again after the wait (table LOGONFAILURE);
   -5 the logon record could not be written for a concurrent write of it
   (nothing is written: call again in a new transaction).
   The logon record is keyed by the full operator code GROUPID * 10000 +
   login code and names the attachment that holds it. */
CREATE PROCEDURE LOGONUSERTEST (
    PCNAME      VARCHAR(64),
    GROUPID     INTEGER,
    OPCODE      INTEGER,
    APPVERSION  INTEGER,
    PASWORD     VARCHAR(64) CHARACTER SET OCTETS)
RETURNS (
    NUM        INTEGER,
    LOGINCODE  INTEGER,
    JOBLEVEL   INTEGER)
AS
DECLARE VARIABLE STOREDHASH VARCHAR(128) CHARACTER SET ASCII;
DECLARE VARIABLE LEVEL INTEGER;
DECLARE VARIABLE FULLCODE INTEGER;
DECLARE VARIABLE HELDBY VARCHAR(64);
DECLARE VARIABLE HELDATTACHMENT BIGINT;
DECLARE VARIABLE FAILURES INTEGER;
DECLARE VARIABLE LASTFAILURE TIMESTAMP;
BEGIN
    NUM = -1;
    LOGINCODE = 0;
    JOBLEVEL = 0;
    IF (GROUPID IS NULL OR OPCODE IS NULL OR OPCODE <= 0) THEN
    BEGIN
        SUSPEND;
        EXIT;
    END
    STOREDHASH = NULL;
    SELECT O.PASSHASH, O.JOBLEVEL FROM OPERATOR O
     WHERE O.GROUPID = :GROUPID AND O.OPCODE = :OPCODE
      INTO :STOREDHASH, :LEVEL;
    IF (STOREDHASH IS NULL) THEN
    BEGIN
        SUSPEND;
        EXIT;
    END
    FAILURES = 0;
    LASTFAILURE = NULL;
    SELECT F.FAILURES, F.LASTFAILURE FROM LOGONFAILURE F
     WHERE F.GROUPID = :GROUPID AND F.OPCODE = :OPCODE
      INTO :FAILURES, :LASTFAILURE;
    IF (FAILURES >= 3 AND LASTFAILURE IS NOT NULL AND
        DATEDIFF(MILLISECOND FROM LASTFAILURE TO CURRENT_TIMESTAMP) <
            1000 * MINVALUE(60, 2 * POWER(2, MINVALUE(FAILURES, 10) - 3))) THEN
    BEGIN
        NUM = -4;
        SUSPEND;
        EXIT;
    END
    IF (COALESCE(RENDO_PASSWORD_MATCHES(STOREDHASH, COALESCE(PASWORD, '')), 0) <> 1) THEN
    BEGIN
        BEGIN
            UPDATE OR INSERT INTO LOGONFAILURE (GROUPID, OPCODE, FAILURES, LASTFAILURE)
            VALUES (:GROUPID, :OPCODE, MINVALUE(:FAILURES + 1, 1000), CURRENT_TIMESTAMP)
            MATCHING (GROUPID, OPCODE);
            /* a failure recorded at the same moment by another attempt */
            WHEN GDSCODE unique_key_violation, GDSCODE lock_conflict, GDSCODE update_conflict,
                 GDSCODE deadlock DO
                FAILURES = FAILURES + 1;
        END
        SUSPEND;
        EXIT;
    END
    FULLCODE = GROUPID * 10000 + OPCODE;
    LOGINCODE = OPCODE;
    JOBLEVEL = LEVEL;
    HELDBY = NULL;
    HELDATTACHMENT = NULL;
    SELECT L.PCNAME, L.ATTACHMENTID FROM LOGONUSERLIST L WHERE L.OPCODE = :FULLCODE
      INTO :HELDBY, :HELDATTACHMENT;
    IF (HELDBY IS NOT NULL AND HELDBY <> COALESCE(PCNAME, '') AND
        EXISTS (SELECT 1 FROM MON$ATTACHMENTS A
                 WHERE A.MON$ATTACHMENT_ID = :HELDATTACHMENT)) THEN
    BEGIN
        NUM = -3;
        SUSPEND;
        EXIT;
    END
    NUM = IIF(HELDBY IS NULL, 1, 0);
    BEGIN
        UPDATE OR INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, LOGINCODE, PCNAME, APPVERSION,
                                             LOGONTIME, ATTACHMENTID)
        VALUES (:FULLCODE, :GROUPID, :OPCODE, COALESCE(:PCNAME, ''), COALESCE(:APPVERSION, 0),
                CURRENT_TIMESTAMP, CURRENT_CONNECTION)
        MATCHING (OPCODE);
        /* another logon of this operator wrote the record at the same moment
           (from this computer or another): the caller tries again, and then
           sees that logon's record */
        WHEN GDSCODE unique_key_violation, GDSCODE lock_conflict, GDSCODE update_conflict,
             GDSCODE deadlock DO
            NUM = -5;
    END
    IF (NUM >= 0 AND FAILURES > 0) THEN
    BEGIN
        DELETE FROM LOGONFAILURE WHERE GROUPID = :GROUPID AND OPCODE = :OPCODE;
        WHEN GDSCODE lock_conflict, GDSCODE update_conflict, GDSCODE deadlock DO
            FAILURES = 0;
    END
    SUSPEND;
END^

/* Event of the accounting framework; this installation only passes it on as
   a Firebird event named RENDO_EVENT_<EVENTNO>. */
CREATE PROCEDURE SP_SETEVENT (
    EVENTNO  INTEGER,
    OPCODE   INTEGER,
    TXT      VARCHAR(200))
AS
BEGIN
    POST_EVENT 'RENDO_EVENT_' || COALESCE(EVENTNO, 0);
END^

SET TERM ; ^
