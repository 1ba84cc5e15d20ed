-- The change log of the plot tables.
--
-- One row for each insert, update and delete of a plot, its parts, land
-- types, encumbrance links, previous numbers and rights holdings: the table
-- and the row, the plot it belongs to, the operation (I, U, D), the server's
-- time, the user and role of the connection, the number of the database
-- where the change was made (a replication load writes the sender's number),
-- and the changed columns with their old and new values as text.
--
-- Rows are written by the <TABLE>_LOG triggers only, which geolira-initdb
-- generates from its list of logged tables after these scripts have run
-- (src/dbinit/changelog.cpp). Every role reads the log; no role writes,
-- changes or deletes it. It is not a replicated table: it never travels in
-- transport files, each database keeps the log of what happened in it.
--
-- CHANGES holds one entry per changed column, each
--   <column> US <old value> US <new value> RS
-- (US = ascii_char(31), RS = ascii_char(30)); an insert has empty old
-- values, a delete empty new ones; null is written as an empty value.

create table CHANGE_LOG (
  ID         bigint not null,
  TABLE_NAME varchar(31) not null,
  ROW_ID     integer not null,
  CAD_ZU_ID  integer,
  OPERATION  char(1) not null,
  CHANGED    timestamp not null,
  USER_NAME  varchar(63),
  ROLE_NAME  varchar(63),
  DB_ID      integer,
  CHANGES    varchar(8000),
  constraint PK_CHANGE_LOG primary key (ID)
);

create sequence GEN_CHANGE_LOG_ID;

-- The card of a plot reads its log by the plot; a holding whose part is gone
-- finds the part's plot by the part's rows.
create index IDX_CHANGE_LOG_PLOT on CHANGE_LOG (CAD_ZU_ID);
create index IDX_CHANGE_LOG_ROW on CHANGE_LOG (TABLE_NAME, ROW_ID);

grant select on CHANGE_LOG to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;

commit;
