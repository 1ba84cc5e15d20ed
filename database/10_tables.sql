-- Tables, generators, keys and indexes of the cadastre database.
--
-- Scripts of this folder are UTF-8 text; they are applied in name order by
-- geolira-initdb on a new database created with the default character set
-- WIN1251 (dialect 3).

alter character set WIN1251 set default collation PXW_CYRL;
commit;

/* ------------------------------------------------------------------------
   Database parameters
   ------------------------------------------------------------------------ */

create table PARAMS (
  PAR_NAME  varchar(50) not null,
  PAR_VALUE varchar(252),
  constraint PK_PARAMS primary key (PAR_NAME)
);

/* ------------------------------------------------------------------------
   Reference data: identical in every database, not replicated
   ------------------------------------------------------------------------ */

create table CAD_OBL (
  ID       integer not null,
  CADNUM   char(2) not null,
  TEXTNAME varchar(100),
  constraint PK_CAD_OBL primary key (ID)
);

create table KZ_MAIN (
  KLKOD    char(2) not null,
  TEXTNAME varchar(252) not null,
  constraint PK_KZ_MAIN primary key (KLKOD)
);

create table KZ_SUB (
  KLKOD         char(5) not null,
  KZ_MAIN_KLKOD char(2) not null,
  TEXTNAME      varchar(182) not null,
  constraint PK_KZ_SUB primary key (KLKOD),
  constraint FK_KZ_SUB_KZ_MAIN foreign key (KZ_MAIN_KLKOD) references KZ_MAIN (KLKOD)
);

create table UG (
  KLKOD    char(2) not null,
  TEXTNAME varchar(252) not null,
  constraint PK_UG primary key (KLKOD)
);

create table UG_VID (
  KLKOD    char(5) not null,
  TEXTNAME varchar(182) not null,
  UG_KLKOD char(2) not null,
  constraint PK_UG_VID primary key (KLKOD),
  constraint FK_UG_VID_UG foreign key (UG_KLKOD) references UG (KLKOD)
);

create table UG_PODVID (
  KLKOD        char(8) not null,
  TEXTNAME     varchar(182) not null,
  UG_VID_KLKOD char(5) not null,
  constraint PK_UG_PODVID primary key (KLKOD),
  constraint FK_UG_PODVID_UG_VID foreign key (UG_VID_KLKOD) references UG_VID (KLKOD)
);

create table PR_PODVID (
  KLKOD    char(14) not null,
  TEXTNAME varchar(252) not null,
  constraint PK_PR_PODVID primary key (KLKOD)
);

create table ZU_PART_TYPE (
  ID       integer not null,
  TEXTNAME varchar(50) not null,
  constraint PK_ZU_PART_TYPE primary key (ID)
);

create table SUB_OPF (
  ID        integer not null,
  SHORTNAME varchar(50) not null,
  TEXTNAME  varchar(252) not null,
  FIZ       smallint not null,
  GOS       smallint not null,
  constraint PK_SUB_OPF primary key (ID)
);

create table UDDOC_TYPE (
  ID        integer not null,
  SHORTNAME varchar(50) not null,
  TEXTNAME  varchar(252) not null,
  constraint PK_UDDOC_TYPE primary key (ID)
);

create table ADR_TYPE (
  KLKOD    char(2) not null,
  TEXTNAME varchar(100) not null,
  constraint PK_ADR_TYPE primary key (KLKOD)
);

create table ADR_OBJTYPE (
  KLKOD          char(4) not null,
  ADR_TYPE_KLKOD char(2) not null,
  TEXTNAME       varchar(100) not null,
  SHORTNAME      varchar(50),
  SHORT_POS      smallint default 0,
  constraint PK_ADR_OBJTYPE primary key (KLKOD),
  constraint FK_ADR_OBJTYPE_ADR_TYPE foreign key (ADR_TYPE_KLKOD) references ADR_TYPE (KLKOD)
);

/* ------------------------------------------------------------------------
   Registers: replicated, every row carries ID, DB_ID (database of origin)
   and UPD (last change); CRT (creation) where the registers need it
   ------------------------------------------------------------------------ */

create table ADR_OBJECT (
  ID                integer not null,
  PARENT_ID         integer,
  TEXTNAME          varchar(50) not null,
  FULL_NAME         varchar(252),
  ADR_OBJTYPE_KLKOD char(4) not null,
  TEXTNAME_U        varchar(50),
  CRT               timestamp,
  UPD               timestamp,
  DB_ID             integer,
  constraint PK_ADR_OBJECT primary key (ID),
  constraint FK_ADR_OBJECT_ADR_OBJTYPE foreign key (ADR_OBJTYPE_KLKOD) references ADR_OBJTYPE (KLKOD)
);

create table CAD_RAION (
  ID         integer not null,
  CAD_OBL_ID integer default 1,
  CADNUM     char(3) not null,
  TEXTNAME   varchar(50) not null,
  UPD        timestamp,
  DB_ID      integer,
  constraint PK_CAD_RAION primary key (ID),
  constraint FK_CAD_RAION_CAD_OBL foreign key (CAD_OBL_ID) references CAD_OBL (ID)
);

create table CAD_KV (
  ID           integer not null,
  CAD_RAION_ID integer not null,
  CADNUM       char(3) not null,
  UPD          timestamp,
  DB_ID        integer,
  constraint PK_CAD_KV primary key (ID),
  constraint FK_CAD_KV_CAD_RAION foreign key (CAD_RAION_ID) references CAD_RAION (ID)
);

create table ZU_CN (
  ID       integer not null,
  TEXTNAME varchar(252) not null,
  UPD      timestamp,
  DB_ID    integer,
  constraint PK_ZU_CN primary key (ID)
);

create table OBREM (
  ID       integer not null,
  TEXTNAME varchar(252) not null,
  UPD      timestamp,
  DB_ID    integer,
  constraint PK_OBREM primary key (ID)
);

create table UDDOC_ORG (
  ID       integer not null,
  TEXTNAME varchar(252) not null,
  UPD      timestamp,
  DB_ID    integer,
  constraint PK_UDDOC_ORG primary key (ID)
);

create table DOC_UST_TYPE (
  ID        integer not null,
  SHORTNAME varchar(50) not null,
  TEXTNAME  varchar(252) not null,
  UPD       timestamp,
  DB_ID     integer,
  constraint PK_DOC_UST_TYPE primary key (ID)
);

create table DOC_UST_ORG (
  ID           integer not null,
  TEXTNAME     varchar(182) not null,
  CAD_RAION_ID integer,
  UPD          timestamp,
  DB_ID        integer,
  constraint PK_DOC_UST_ORG primary key (ID),
  constraint FK_DOC_UST_ORG_CAD_RAION foreign key (CAD_RAION_ID) references CAD_RAION (ID)
);

create table DOC_UD_TYPE (
  ID        integer not null,
  TEXTNAME  varchar(252) not null,
  SHORTNAME varchar(50) not null,
  UPD       timestamp,
  DB_ID     integer,
  constraint PK_DOC_UD_TYPE primary key (ID)
);

create table DOC_UD_ORG (
  ID           integer not null,
  TEXTNAME     varchar(182) not null,
  CAD_RAION_ID integer not null,
  UPD          timestamp,
  DB_ID        integer,
  constraint PK_DOC_UD_ORG primary key (ID),
  constraint FK_DOC_UD_ORG_CAD_RAION foreign key (CAD_RAION_ID) references CAD_RAION (ID)
);

create table SUBJECT (
  ID            integer not null,
  FAM_NAIM      varchar(100) not null,
  IM            varchar(50),
  OTCH          varchar(50),
  DATARR        date not null,
  RNN           char(12) not null,
  SUB_OPF_ID    integer not null,
  ADR_OBJECT_ID integer not null,
  UPD           timestamp,
  DB_ID         integer,
  constraint PK_SUBJECT primary key (ID),
  constraint FK_SUBJECT_SUB_OPF foreign key (SUB_OPF_ID) references SUB_OPF (ID),
  constraint FK_SUBJECT_ADR_OBJECT foreign key (ADR_OBJECT_ID) references ADR_OBJECT (ID)
);

create table UDDOC (
  ID            integer not null,
  SUBJECT_ID    integer not null,
  UDDOC_TYPE_ID integer not null,
  UDDOC_ORG_ID  integer not null,
  NOMER         varchar(50) not null,
  DATAV         date not null,
  IS_ANN        smallint default 0,
  UPD           timestamp,
  DB_ID         integer,
  constraint PK_UDDOC primary key (ID),
  constraint FK_UDDOC_SUBJECT foreign key (SUBJECT_ID) references SUBJECT (ID) on delete cascade,
  constraint FK_UDDOC_UDDOC_TYPE foreign key (UDDOC_TYPE_ID) references UDDOC_TYPE (ID),
  constraint FK_UDDOC_UDDOC_ORG foreign key (UDDOC_ORG_ID) references UDDOC_ORG (ID)
);

create table DOC_UST (
  ID              integer not null,
  DATAV           date not null,
  NOMER           varchar(50) not null,
  DOC_UST_TYPE_ID integer not null,
  DOC_UST_ORG_ID  integer not null,
  UPD             timestamp,
  DB_ID           integer,
  constraint PK_DOC_UST primary key (ID),
  constraint FK_DOC_UST_TYPE foreign key (DOC_UST_TYPE_ID) references DOC_UST_TYPE (ID),
  constraint FK_DOC_UST_ORG foreign key (DOC_UST_ORG_ID) references DOC_UST_ORG (ID)
);

create table DOC_UD (
  ID             integer not null,
  DATAV          date not null,
  NOMER          varchar(50) not null,
  DOC_UD_TYPE_ID integer not null,
  DOC_UD_ORG_ID  integer not null,
  UPD            timestamp,
  DB_ID          integer,
  constraint PK_DOC_UD primary key (ID),
  constraint FK_DOC_UD_TYPE foreign key (DOC_UD_TYPE_ID) references DOC_UD_TYPE (ID),
  constraint FK_DOC_UD_ORG foreign key (DOC_UD_ORG_ID) references DOC_UD_ORG (ID)
);

create table CAD_ZU (
  ID            integer not null,
  CAD_KV_ID     integer not null,
  CADNUM        char(4) not null,
  FULL_CADNUM   char(15),
  ADR_OBJECT_ID integer not null,
  SQUARE        integer not null,
  SQ_POSTR      integer default 0,
  KZ_SUB_KLKOD  char(5) not null,
  ZU_CN_ID      integer not null,
  OCENKA        integer,
  CAD_RAION_NUM char(3),
  CRT           timestamp,
  UPD           timestamp,
  DB_ID         integer,
  constraint PK_CAD_ZU primary key (ID),
  constraint FK_CAD_ZU_CAD_KV foreign key (CAD_KV_ID) references CAD_KV (ID),
  constraint FK_CAD_ZU_ADR_OBJECT foreign key (ADR_OBJECT_ID) references ADR_OBJECT (ID),
  constraint FK_CAD_ZU_KZ_SUB foreign key (KZ_SUB_KLKOD) references KZ_SUB (KLKOD),
  constraint FK_CAD_ZU_ZU_CN foreign key (ZU_CN_ID) references ZU_CN (ID)
);

create table ZU_PART (
  ID              integer not null,
  CAD_ZU_ID       integer not null,
  ZU_PART_TYPE_ID integer not null,
  SQUARE          integer not null,
  COMMENT         varchar(50),
  CRT             timestamp,
  UPD             timestamp,
  DB_ID           integer,
  constraint PK_ZU_PART primary key (ID),
  constraint FK_ZU_PART_CAD_ZU foreign key (CAD_ZU_ID) references CAD_ZU (ID) on delete cascade,
  constraint FK_ZU_PART_TYPE foreign key (ZU_PART_TYPE_ID) references ZU_PART_TYPE (ID)
);

create table ZU_UG (
  ID              integer not null,
  CAD_ZU_ID       integer not null,
  UG_PODVID_KLKOD char(8) not null,
  SQUARE          integer not null,
  CRT             timestamp,
  UPD             timestamp,
  DB_ID           integer,
  constraint PK_ZU_UG primary key (ID),
  constraint FK_ZU_UG_CAD_ZU foreign key (CAD_ZU_ID) references CAD_ZU (ID) on delete cascade,
  constraint FK_ZU_UG_UG_PODVID foreign key (UG_PODVID_KLKOD) references UG_PODVID (KLKOD)
);

create table ZU_OBREM (
  ID        integer not null,
  CAD_ZU_ID integer not null,
  OBREM_ID  integer not null,
  CRT       timestamp,
  UPD       timestamp,
  DB_ID     integer,
  constraint PK_ZU_OBREM primary key (ID),
  constraint FK_ZU_OBREM_CAD_ZU foreign key (CAD_ZU_ID) references CAD_ZU (ID) on delete cascade,
  constraint FK_ZU_OBREM_OBREM foreign key (OBREM_ID) references OBREM (ID)
);

create table CAD_ZU_PREDCN (
  ID        integer not null,
  CAD_ZU_ID integer not null,
  PRED_CN   char(15) not null,
  UPD       timestamp,
  DB_ID     integer,
  constraint PK_CAD_ZU_PREDCN primary key (ID),
  constraint FK_CAD_ZU_PREDCN_CAD_ZU foreign key (CAD_ZU_ID) references CAD_ZU (ID) on delete cascade
);

create table PO (
  ID              integer not null,
  ZU_PART_ID      integer not null,
  SUBJECT_ID      integer not null,
  PR_PODVID_KLKOD char(14) not null,
  COND            smallint default 0 not null,
  SROK            smallint,
  AR_STAV         integer,
  DOC_UST_ID      integer not null,
  DOC_UD_ID       integer not null,
  DOC_ANN_ID      integer,
  CRT             timestamp,
  UPD             timestamp,
  DB_ID           integer,
  constraint PK_PO primary key (ID),
  constraint FK_PO_ZU_PART foreign key (ZU_PART_ID) references ZU_PART (ID) on delete cascade,
  constraint FK_PO_SUBJECT foreign key (SUBJECT_ID) references SUBJECT (ID),
  constraint FK_PO_PR_PODVID foreign key (PR_PODVID_KLKOD) references PR_PODVID (KLKOD),
  constraint FK_PO_DOC_UST foreign key (DOC_UST_ID) references DOC_UST (ID),
  constraint FK_PO_DOC_UD foreign key (DOC_UD_ID) references DOC_UD (ID),
  constraint FK_PO_DOC_ANN foreign key (DOC_ANN_ID) references DOC_UST (ID)
);

/* ------------------------------------------------------------------------
   Replication
   ------------------------------------------------------------------------ */

-- Every deletion of a register row, for the uploads.
create table DEL_ROWS (
  TABLE_NAME varchar(50) not null,
  ROW_VALUE  integer not null,
  UPD        timestamp not null,
  DB_ID      smallint not null,
  LOADED     timestamp
);

-- When a load applied a row (inserted or updated it). A loaded row keeps the
-- UPD it came with; the main database forwards it by this time as well, so
-- that a file loaded after the upload of its period still travels on.
create table REPL_LOADED (
  TABLE_NAME varchar(50) not null,
  ID         integer not null,
  LOADED     timestamp not null,
  constraint PK_REPL_LOADED primary key (TABLE_NAME, ID)
);

-- The rows a load inserted, as runs of consecutive keys (FIRST_ID..LAST_ID,
-- every key issued to that load): forwarded by LOADED like REPL_LOADED, at
-- the cost of a record a run rather than a record a row.
create table REPL_LOADED_RUNS (
  TABLE_NAME varchar(50) not null,
  FIRST_ID   integer not null,
  LAST_ID    integer not null,
  LOADED     timestamp not null,
  constraint PK_REPL_LOADED_RUNS primary key (TABLE_NAME, FIRST_ID),
  constraint CHK_REPL_LOADED_RUNS check (LAST_ID >= FIRST_ID)
);

-- Row ID_VALUE_FOREIGN of database DB_ID is the local row ID_VALUE_MY.
create table REPL_KEYS_TRANSL (
  TABLE_NAME       varchar(50) not null,
  DB_ID            smallint not null,
  ID_VALUE_FOREIGN integer not null,
  ID_VALUE_MY      integer not null,
  constraint UNQ_REPL_KEYS_TRANSL unique (TABLE_NAME, DB_ID, ID_VALUE_FOREIGN)
);

-- The rules of replication, one row per replicated table.
create table REPL_TABLES (
  TABLE_NAME          varchar(50) not null,
  TABLE_ORDER         integer not null,
  UNQ_FIELDS          varchar(182) not null,
  UNQ_KEYS            varchar(182),
  KEY_TABLES          varchar(182),
  FIELDS_TO_TRANSLATE varchar(182),
  TABLES_TO_TRANSLATE varchar(182),
  UNQ_CONFLICT        smallint default 0 not null,
  constraint PK_REPL_TABLES primary key (TABLE_NAME)
);

-- What a load could not apply (a deletion of a row still in use here, a
-- cadastral number that another row already holds...): the rest of the file
-- is loaded, these rows are not. ROW_ID is the row's id as the sender knows
-- it, DB_ID the sender, ROW_UPD the time of the row or of its deletion.
create table REPL_CONFLICTS (
  ID         integer not null,
  TABLE_NAME varchar(50) not null,
  ROW_ID     integer not null,
  DB_ID      smallint not null,
  ROW_UPD    timestamp,
  REASON     varchar(500) not null,
  LOADED     timestamp not null,
  FILE_NAME  varchar(255),
  constraint PK_REPL_CONFLICTS primary key (ID)
);

-- Per sending database: the period and time of upload of the newest file
-- loaded from it. An older file is refused.
create table REPL_SENDERS (
  DB_ID     smallint not null,
  FROM_DATE date not null,
  TO_DATE   date not null,
  MADE      timestamp,
  LOADED    timestamp not null,
  FILE_NAME varchar(255),
  constraint PK_REPL_SENDERS primary key (DB_ID)
);

-- Deletions received from a sender, in the sender's numbering (DB_ID as in
-- REPL_KEYS_TRANSL): a row of that sender no newer than its deletion is
-- never brought back by a load.
create table REPL_DELETED (
  TABLE_NAME       varchar(50) not null,
  DB_ID            smallint not null,
  ID_VALUE_FOREIGN integer not null,
  UPD              timestamp not null,
  constraint PK_REPL_DELETED primary key (TABLE_NAME, DB_ID, ID_VALUE_FOREIGN)
);

/* ------------------------------------------------------------------------
   Generators: one per keyed table
   ------------------------------------------------------------------------ */

create sequence GEN_CAD_OBL_ID;
create sequence GEN_ZU_PART_TYPE_ID;
create sequence GEN_SUB_OPF_ID;
create sequence GEN_UDDOC_TYPE_ID;
create sequence GEN_CAD_RAION_ID;
create sequence GEN_CAD_KV_ID;
create sequence GEN_ZU_CN_ID;
create sequence GEN_OBREM_ID;
create sequence GEN_ADR_OBJECT_ID;
create sequence GEN_UDDOC_ORG_ID;
create sequence GEN_DOC_UST_TYPE_ID;
create sequence GEN_DOC_UST_ORG_ID;
create sequence GEN_DOC_UD_TYPE_ID;
create sequence GEN_DOC_UD_ORG_ID;
create sequence GEN_SUBJECT_ID;
create sequence GEN_UDDOC_ID;
create sequence GEN_DOC_UST_ID;
create sequence GEN_DOC_UD_ID;
create sequence GEN_CAD_ZU_ID;
create sequence GEN_ZU_PART_ID;
create sequence GEN_ZU_UG_ID;
create sequence GEN_ZU_OBREM_ID;
create sequence GEN_CAD_ZU_PREDCN_ID;
create sequence GEN_PO_ID;
create sequence GEN_REPL_CONFLICTS_ID;

/* ------------------------------------------------------------------------
   Indexes (foreign keys carry their own)
   ------------------------------------------------------------------------ */

-- Cadastral numbers are unique: a district within its region, a quarter
-- within its district, a plot within its quarter.
alter table CAD_RAION add constraint UNQ_CAD_RAION_NUM unique (CAD_OBL_ID, CADNUM);
alter table CAD_KV add constraint UNQ_CAD_KV_NUM unique (CAD_RAION_ID, CADNUM);
alter table CAD_ZU add constraint UNQ_CAD_ZU_NUM unique (CAD_KV_ID, CADNUM);
create index IDX_CAD_RAION_CADNUM on CAD_RAION (CADNUM);
create index IDX_CAD_KV_CADNUM on CAD_KV (CADNUM);
create index IDX_CAD_ZU_FULL_CADNUM on CAD_ZU (FULL_CADNUM);
create index IDX_CAD_ZU_CADNUM on CAD_ZU (CADNUM);

create index IDX_ADR_OBJECT_PARENT on ADR_OBJECT (PARENT_ID);
create index IDX_ADR_OBJECT_TEXTNAME on ADR_OBJECT (TEXTNAME);
create index IDX_ADR_OBJECT_TEXTNAME_U on ADR_OBJECT (TEXTNAME_U);

create index IDX_ZU_CN_TEXTNAME on ZU_CN (TEXTNAME);
create index IDX_OBREM_TEXTNAME on OBREM (TEXTNAME);
create index IDX_UDDOC_ORG_TEXTNAME on UDDOC_ORG (TEXTNAME);
create index IDX_DOC_UST_TYPE_TEXTNAME on DOC_UST_TYPE (TEXTNAME);
create index IDX_DOC_UST_ORG_TEXTNAME on DOC_UST_ORG (TEXTNAME);
create index IDX_DOC_UD_TYPE_TEXTNAME on DOC_UD_TYPE (TEXTNAME);
create index IDX_DOC_UD_ORG_TEXTNAME on DOC_UD_ORG (TEXTNAME);

create index IDX_SUBJECT_RNN on SUBJECT (RNN);
create index IDX_SUBJECT_FAM_NAIM on SUBJECT (FAM_NAIM);
create index IDX_SUBJECT_DATARR on SUBJECT (DATARR);
create index IDX_UDDOC_NOMER on UDDOC (NOMER);
create index IDX_DOC_UST_NOMER on DOC_UST (NOMER);
create index IDX_DOC_UD_NOMER on DOC_UD (NOMER);
create index IDX_CAD_ZU_PREDCN_PRED_CN on CAD_ZU_PREDCN (PRED_CN);
create index IDX_PO_PR_PODVID on PO (PR_PODVID_KLKOD);

-- A load looks each incoming row up by the columns that identify it
-- (REPL_TABLES.UNQ_FIELDS with UNQ_KEYS). One index per such search, led by
-- its most selective column: otherwise the search walks an index of a
-- handful of classifier values and slows down with every row loaded.
create index IDX_ADR_OBJECT_UNQ on ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD);
create index IDX_SUBJECT_NAME_UNQ on SUBJECT (FAM_NAIM, IM, OTCH, DATARR);
create index IDX_UDDOC_UNQ on UDDOC (SUBJECT_ID, NOMER, DATAV, UDDOC_TYPE_ID);
create index IDX_DOC_UST_UNQ on DOC_UST (NOMER, DATAV, DOC_UST_TYPE_ID, DOC_UST_ORG_ID);
create index IDX_DOC_UD_UNQ on DOC_UD (NOMER, DATAV, DOC_UD_TYPE_ID, DOC_UD_ORG_ID);
create index IDX_ZU_PART_UNQ on ZU_PART (CAD_ZU_ID, SQUARE, ZU_PART_TYPE_ID);
create index IDX_ZU_UG_UNQ on ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD);
create index IDX_ZU_OBREM_UNQ on ZU_OBREM (CAD_ZU_ID, OBREM_ID);
create index IDX_CAD_ZU_PREDCN_UNQ on CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN);
create index IDX_PO_UNQ on PO (ZU_PART_ID, SUBJECT_ID, DOC_UST_ID, PR_PODVID_KLKOD);

-- Uploads select the rows changed in a period.
create index IDX_CAD_RAION_UPD on CAD_RAION (UPD);
create index IDX_CAD_KV_UPD on CAD_KV (UPD);
create index IDX_ZU_CN_UPD on ZU_CN (UPD);
create index IDX_OBREM_UPD on OBREM (UPD);
create index IDX_ADR_OBJECT_UPD on ADR_OBJECT (UPD);
create index IDX_UDDOC_ORG_UPD on UDDOC_ORG (UPD);
create index IDX_DOC_UST_TYPE_UPD on DOC_UST_TYPE (UPD);
create index IDX_DOC_UST_ORG_UPD on DOC_UST_ORG (UPD);
create index IDX_DOC_UD_TYPE_UPD on DOC_UD_TYPE (UPD);
create index IDX_DOC_UD_ORG_UPD on DOC_UD_ORG (UPD);
create index IDX_SUBJECT_UPD on SUBJECT (UPD);
create index IDX_UDDOC_UPD on UDDOC (UPD);
create index IDX_DOC_UST_UPD on DOC_UST (UPD);
create index IDX_DOC_UD_UPD on DOC_UD (UPD);
create index IDX_CAD_ZU_UPD on CAD_ZU (UPD);
create index IDX_ZU_PART_UPD on ZU_PART (UPD);
create index IDX_ZU_UG_UPD on ZU_UG (UPD);
create index IDX_ZU_OBREM_UPD on ZU_OBREM (UPD);
create index IDX_CAD_ZU_PREDCN_UPD on CAD_ZU_PREDCN (UPD);
create index IDX_PO_UPD on PO (UPD);

create index IDX_DEL_ROWS_ROW on DEL_ROWS (TABLE_NAME, ROW_VALUE, DB_ID);
create index IDX_DEL_ROWS_UPD on DEL_ROWS (UPD);
create index IDX_DEL_ROWS_LOADED on DEL_ROWS (LOADED);
create index IDX_REPL_LOADED_LOADED on REPL_LOADED (TABLE_NAME, LOADED);
create index IDX_REPL_LOADED_RUNS_LOADED on REPL_LOADED_RUNS (TABLE_NAME, LOADED);
create index IDX_REPL_KEYS_TRANSL_MY on REPL_KEYS_TRANSL (TABLE_NAME, ID_VALUE_MY);
create index IDX_REPL_CONFLICTS_LOADED on REPL_CONFLICTS (LOADED);

commit;

/* ------------------------------------------------------------------------
   Starting rows; geolira-initdb sets the values of the new database
   ------------------------------------------------------------------------ */

insert into PARAMS (PAR_NAME, PAR_VALUE) values ('IS_MAIN', '0');
insert into PARAMS (PAR_NAME, PAR_VALUE) values ('DB_NUM', '0');
insert into PARAMS (PAR_NAME, PAR_VALUE) values ('REPL_DATE', '');
insert into PARAMS (PAR_NAME, PAR_VALUE) values ('REPL_PATH', '');

commit;

/* ------------------------------------------------------------------------
   Values that cannot be: negative areas and values, a built-up area above
   the plot's, a birth or registration date after tomorrow (a day's slack for
   the clocks of the offices), a negative term or rent, a term or rent on a
   right of ownership (codes starting '01'). The dialogs refuse these before they are sent;
   these checks hold for the query window and the load as well.
   ------------------------------------------------------------------------ */

alter table CAD_ZU add constraint CHK_CAD_ZU_SQUARE check (SQUARE >= 0);
alter table CAD_ZU add constraint CHK_CAD_ZU_SQ_POSTR check (SQ_POSTR is null or SQ_POSTR between 0 and SQUARE);
alter table CAD_ZU add constraint CHK_CAD_ZU_OCENKA check (OCENKA is null or OCENKA >= 0);
alter table ZU_PART add constraint CHK_ZU_PART_SQUARE check (SQUARE >= 0);
alter table ZU_UG add constraint CHK_ZU_UG_SQUARE check (SQUARE >= 0);
alter table SUBJECT add constraint CHK_SUBJECT_DATARR check (DATARR <= current_date + 1);
alter table PO add constraint CHK_PO_SROK check (SROK is null or SROK >= 0);
alter table PO add constraint CHK_PO_AR_STAV check (AR_STAV is null or AR_STAV >= 0);
alter table PO add constraint CHK_PO_OWNERSHIP check (PR_PODVID_KLKOD not starting with '01'
    or (coalesce(SROK, 0) = 0 and coalesce(AR_STAV, 0) = 0));

commit;
