-- Starting rows: the region, and the rules of replication.

-- The region of every district; geolira-initdb sets its code.
insert into CAD_OBL (ID, CADNUM, TEXTNAME) values (1, '02', null);

-- One rule per replicated table, parents before children.
-- UNQ_FIELDS: groups (";") of columns (",") that identify the same real thing
-- entered independently in two databases (a reference entry, a subject by
-- its RNN, a plot by its cadastral number); empty: the row is known only by
-- its key translation. UNQ_KEYS/KEY_TABLES: id columns that belong to that
-- identity and the tables they point to. FIELDS_TO_TRANSLATE/
-- TABLES_TO_TRANSLATE: every column holding an id of another replicated
-- table. UNQ_CONFLICT = 1: a row found by its fields under another id is a
-- conflict to show, never merged. Why each table is identified as it is:
-- docs/database.md.
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('CAD_RAION', 10, 'CADNUM', null, null, null, null, 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('CAD_KV', 20, 'CADNUM', 'CAD_RAION_ID', 'CAD_RAION', 'CAD_RAION_ID', 'CAD_RAION', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('ZU_CN', 30, 'TEXTNAME', null, null, null, null, 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('OBREM', 40, 'TEXTNAME', null, null, null, null, 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('ADR_OBJECT', 50, 'TEXTNAME,ADR_OBJTYPE_KLKOD', 'PARENT_ID', 'ADR_OBJECT', 'PARENT_ID', 'ADR_OBJECT', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('UDDOC_ORG', 60, 'TEXTNAME', null, null, null, null, 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('DOC_UST_TYPE', 70, 'TEXTNAME', null, null, null, null, 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('DOC_UST_ORG', 80, 'TEXTNAME', null, null, 'CAD_RAION_ID', 'CAD_RAION', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('DOC_UD_TYPE', 90, 'TEXTNAME', null, null, null, null, 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('DOC_UD_ORG', 100, 'TEXTNAME', 'CAD_RAION_ID', 'CAD_RAION', 'CAD_RAION_ID', 'CAD_RAION', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('SUBJECT', 110, 'RNN', null, null, 'ADR_OBJECT_ID', 'ADR_OBJECT', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('UDDOC', 120, 'UDDOC_TYPE_ID,NOMER,DATAV', 'SUBJECT_ID', 'SUBJECT', 'SUBJECT_ID,UDDOC_ORG_ID', 'SUBJECT,UDDOC_ORG', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('DOC_UST', 130, 'NOMER,DATAV', 'DOC_UST_TYPE_ID,DOC_UST_ORG_ID', 'DOC_UST_TYPE,DOC_UST_ORG', 'DOC_UST_TYPE_ID,DOC_UST_ORG_ID', 'DOC_UST_TYPE,DOC_UST_ORG', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('DOC_UD', 140, 'NOMER,DATAV', 'DOC_UD_TYPE_ID,DOC_UD_ORG_ID', 'DOC_UD_TYPE,DOC_UD_ORG', 'DOC_UD_TYPE_ID,DOC_UD_ORG_ID', 'DOC_UD_TYPE,DOC_UD_ORG', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('CAD_ZU', 150, 'CADNUM', 'CAD_KV_ID', 'CAD_KV', 'CAD_KV_ID,ADR_OBJECT_ID,ZU_CN_ID', 'CAD_KV,ADR_OBJECT,ZU_CN', 1);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('ZU_PART', 160, '', null, null, 'CAD_ZU_ID', 'CAD_ZU', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('ZU_UG', 170, '', null, null, 'CAD_ZU_ID', 'CAD_ZU', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('ZU_OBREM', 180, '', null, null, 'CAD_ZU_ID,OBREM_ID', 'CAD_ZU,OBREM', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('CAD_ZU_PREDCN', 190, '', null, null, 'CAD_ZU_ID', 'CAD_ZU', 0);
insert into REPL_TABLES (TABLE_NAME, TABLE_ORDER, UNQ_FIELDS, UNQ_KEYS, KEY_TABLES, FIELDS_TO_TRANSLATE, TABLES_TO_TRANSLATE, UNQ_CONFLICT)
values ('PO', 200, '', null, null, 'ZU_PART_ID,SUBJECT_ID,DOC_UST_ID,DOC_UD_ID,DOC_ANN_ID', 'ZU_PART,SUBJECT,DOC_UST,DOC_UD,DOC_UST', 0);

commit;

-- The star a database belongs to: the main database gets an identity of its
-- own when it is made, a district learns it from its first global file
-- (empty until then). REPL_SEQ: "number;from;to" of this database's last
-- upload, the next one is numbered after it.
insert into PARAMS (PAR_NAME, PAR_VALUE)
  select 'STAR_ID', iif(PAR_VALUE = '1', uuid_to_char(gen_uuid()), '') from PARAMS where PAR_NAME = 'IS_MAIN';
insert into PARAMS (PAR_NAME, PAR_VALUE) values ('REPL_SEQ', '');
commit;

-- The number of the last upload loaded from a sender (null: a file of an
-- older version without numbers).
alter table REPL_SENDERS add SEQ integer;

-- A conflict stays open (SETTLED null) until what it held back is done: the
-- row loads (its sender changed it, its parent arrived) or the refused
-- deletion goes through; SETTLED is when. IS_DELETION: a refused deletion;
-- ROW_DB: the database that created the row; ROW_DATA: the row held back
-- (a one-row extract, base64), applied by a later load of its sender.
alter table REPL_CONFLICTS add SETTLED timestamp;
alter table REPL_CONFLICTS add IS_DELETION smallint default 0 not null;
alter table REPL_CONFLICTS add ROW_DB smallint;
alter table REPL_CONFLICTS add ROW_DATA blob sub_type text;

-- SEQ: the upload number of the sender's file that recorded a translation
-- (null: a file without numbers). A later file of that sender numbered no
-- higher was made by a copy that never knew the row: an id it carries for a
-- row may have been given anew (a database restored from a copy).
alter table REPL_KEYS_TRANSL add SEQ integer;
-- REUSED_ID = 1: the row or deletion came under the id of a row received
-- before from its sender by a file that sender no longer knows of; it stays
-- open for the administrator and is never applied by a later load.
alter table REPL_CONFLICTS add REUSED_ID smallint default 0 not null;
commit;
create index IDX_REPL_CONFLICTS_OPEN on REPL_CONFLICTS (SETTLED, DB_ID);
commit;
