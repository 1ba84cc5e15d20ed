-- Registration facts: what the period forms count, one narrow row per event.
--
-- Every rights holding (PO) has one fact for its registration (REG = 1, the
-- date of its certifying document DOC_UD) and, once it has an annulling title
-- document, one for its ending (REG = 0, the date of DOC_ANN_ID's DOC_UST).
-- A fact carries every dimension the forms group or filter by, copied from
-- the holding, its part, its plot, the plot's quarter and the holder:
-- date, district, land category, right subtype, legal form of the holder,
-- part and plot areas, term and rent, purpose, built-up area and value.
--
-- The facts are derived data kept by the database itself: the triggers below
-- rewrite a holding's facts whenever the holding or anything a fact copies
-- changes (a document's date, a part's area or plot, a plot's category,
-- purpose, areas, value or quarter, a quarter's district, a holder's legal
-- form). They stay active during a load, which writes through the same
-- tables. Each fact belongs to one holding and is written only together with
-- what it derives from: there is no shared counter that two clerks would both
-- update. REP_FACT_REBUILD recomputes every fact from scratch.
--
-- A period form reads the facts of its period (the date index for a short
-- period, the table in natural order for a wide one) and groups them; it
-- joins back only the reference tables and, for the land types and
-- encumbrances, the tables that hang off a plot.

create table REP_FACT (
  PO_ID    integer not null,
  REG      smallint not null,
  DATAV    date not null,
  RID      integer not null,
  CAT      char(2) not null,
  PR       char(14) not null,
  OPF      integer not null,
  SID      integer not null,
  PART_ID  integer not null,
  PSQ      integer not null,
  ZID      integer not null,
  SROK     smallint,
  AR_STAV  integer,
  CN       integer not null,
  ZSQ      integer not null,
  SQ_POSTR integer,
  OCENKA   integer,
  constraint PK_REP_FACT primary key (PO_ID, REG)
);

create index IDX_REP_FACT_DATAV on REP_FACT (DATAV);

set term ^ ;

-- Writes the facts of one holding from the values given (the holding's own
-- columns) and the rows they refer to. A holding whose part, plot, quarter,
-- holder or certifying document is missing has no facts.
create or alter procedure REP_FACT_PUT (ID integer, ZU_PART_ID integer, SUBJECT_ID integer,
                                        PR char(14), SROK smallint, AR_STAV integer,
                                        DOC_UD_ID integer, DOC_ANN_ID integer)
as
declare reg_date date;
declare end_date date;
declare rid integer;
declare cat char(2);
declare opf integer;
declare psq integer;
declare zid integer;
declare cn integer;
declare zsq integer;
declare sq_postr integer;
declare ocenka integer;
begin
  select d.DATAV, k.CAD_RAION_ID, left(z.KZ_SUB_KLKOD, 2), s.SUB_OPF_ID, p.SQUARE, z.ID, z.ZU_CN_ID, z.SQUARE,
         z.SQ_POSTR, z.OCENKA
    from DOC_UD d, ZU_PART p, CAD_ZU z, CAD_KV k, SUBJECT s
   where d.ID = :DOC_UD_ID and p.ID = :ZU_PART_ID and z.ID = p.CAD_ZU_ID and k.ID = z.CAD_KV_ID
     and s.ID = :SUBJECT_ID
    into :reg_date, :rid, :cat, :opf, :psq, :zid, :cn, :zsq, :sq_postr, :ocenka;
  if (row_count = 0) then
  begin
    delete from REP_FACT where PO_ID = :ID;
    exit;
  end
  update or insert into REP_FACT (PO_ID, REG, DATAV, RID, CAT, PR, OPF, SID, PART_ID, PSQ, ZID, SROK, AR_STAV,
                                  CN, ZSQ, SQ_POSTR, OCENKA)
  values (:ID, 1, :reg_date, :rid, :cat, :PR, :opf, :SUBJECT_ID, :ZU_PART_ID, :psq, :zid, :SROK, :AR_STAV,
          :cn, :zsq, :sq_postr, :ocenka)
  matching (PO_ID, REG);
  end_date = null;
  if (DOC_ANN_ID is not null) then
    select DATAV from DOC_UST where ID = :DOC_ANN_ID into :end_date;
  if (end_date is null) then
    delete from REP_FACT where PO_ID = :ID and REG = 0;
  else
    update or insert into REP_FACT (PO_ID, REG, DATAV, RID, CAT, PR, OPF, SID, PART_ID, PSQ, ZID, SROK, AR_STAV,
                                    CN, ZSQ, SQ_POSTR, OCENKA)
    values (:ID, 0, :end_date, :rid, :cat, :PR, :opf, :SUBJECT_ID, :ZU_PART_ID, :psq, :zid, :SROK, :AR_STAV,
            :cn, :zsq, :sq_postr, :ocenka)
    matching (PO_ID, REG);
end^

-- Rewrites the facts of one holding from its row as stored now.
create or alter procedure REP_FACT_REFRESH (ID integer)
as
declare part integer;
declare subj integer;
declare pr char(14);
declare srok smallint;
declare ar_stav integer;
declare doc_ud integer;
declare doc_ann integer;
begin
  select ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, SROK, AR_STAV, DOC_UD_ID, DOC_ANN_ID
    from PO where ID = :ID
    into :part, :subj, :pr, :srok, :ar_stav, :doc_ud, :doc_ann;
  if (row_count = 0) then
    delete from REP_FACT where PO_ID = :ID;
  else
    execute procedure REP_FACT_PUT (:ID, :part, :subj, :pr, :srok, :ar_stav, :doc_ud, :doc_ann);
end^

-- Every fact recomputed from the holdings: the facts a database had before
-- they were kept, or after anything wrote the tables with the triggers off.
create or alter procedure REP_FACT_REBUILD
as
begin
  delete from REP_FACT;
  insert into REP_FACT (PO_ID, REG, DATAV, RID, CAT, PR, OPF, SID, PART_ID, PSQ, ZID, SROK, AR_STAV,
                        CN, ZSQ, SQ_POSTR, OCENKA)
    select po.ID, 1, d.DATAV, k.CAD_RAION_ID, left(z.KZ_SUB_KLKOD, 2), po.PR_PODVID_KLKOD, s.SUB_OPF_ID,
           po.SUBJECT_ID, po.ZU_PART_ID, p.SQUARE, z.ID, po.SROK, po.AR_STAV, z.ZU_CN_ID, z.SQUARE, z.SQ_POSTR,
           z.OCENKA
      from PO po
      join DOC_UD d on d.ID = po.DOC_UD_ID
      join ZU_PART p on p.ID = po.ZU_PART_ID
      join CAD_ZU z on z.ID = p.CAD_ZU_ID
      join CAD_KV k on k.ID = z.CAD_KV_ID
      join SUBJECT s on s.ID = po.SUBJECT_ID;
  insert into REP_FACT (PO_ID, REG, DATAV, RID, CAT, PR, OPF, SID, PART_ID, PSQ, ZID, SROK, AR_STAV,
                        CN, ZSQ, SQ_POSTR, OCENKA)
    select f.PO_ID, 0, a.DATAV, f.RID, f.CAT, f.PR, f.OPF, f.SID, f.PART_ID, f.PSQ, f.ZID, f.SROK, f.AR_STAV,
           f.CN, f.ZSQ, f.SQ_POSTR, f.OCENKA
      from PO po
      join REP_FACT f on f.PO_ID = po.ID and f.REG = 1
      join DOC_UST a on a.ID = po.DOC_ANN_ID
     where po.DOC_ANN_ID is not null;
end^

-- A holding's own columns (right, term, rent) are copied into its facts in
-- place; a new part, holder or document rewrites them from the rows referred to.
create or alter trigger PO_AIUD_FACT for PO active after insert or update or delete position 20 as
begin
  if (deleting or (updating and new.ID <> old.ID)) then
    delete from REP_FACT where PO_ID = old.ID;
  if (inserting
      or (updating and (new.ID <> old.ID
                        or new.ZU_PART_ID <> old.ZU_PART_ID or new.SUBJECT_ID <> old.SUBJECT_ID
                        or new.DOC_UD_ID <> old.DOC_UD_ID or new.DOC_ANN_ID is distinct from old.DOC_ANN_ID))) then
    execute procedure REP_FACT_PUT (new.ID, new.ZU_PART_ID, new.SUBJECT_ID, new.PR_PODVID_KLKOD, new.SROK,
                                    new.AR_STAV, new.DOC_UD_ID, new.DOC_ANN_ID);
  else if (updating and (new.PR_PODVID_KLKOD <> old.PR_PODVID_KLKOD or new.SROK is distinct from old.SROK
                         or new.AR_STAV is distinct from old.AR_STAV)) then
    update REP_FACT set PR = new.PR_PODVID_KLKOD, SROK = new.SROK, AR_STAV = new.AR_STAV where PO_ID = new.ID;
end^

-- A certifying document's new date moves the registrations it certifies.
create or alter trigger DOC_UD_AU_FACT for DOC_UD active after update position 20 as
declare id integer;
begin
  if (new.DATAV <> old.DATAV or new.ID <> old.ID) then
    for select ID from PO where DOC_UD_ID = new.ID into :id do
      execute procedure REP_FACT_REFRESH (:id);
end^

-- A title document's new date moves the endings it annuls.
create or alter trigger DOC_UST_AU_FACT for DOC_UST active after update position 20 as
declare id integer;
begin
  if (new.DATAV <> old.DATAV or new.ID <> old.ID) then
    for select ID from PO where DOC_ANN_ID = new.ID into :id do
      execute procedure REP_FACT_REFRESH (:id);
end^

create or alter trigger ZU_PART_AU_FACT for ZU_PART active after update position 20 as
declare id integer;
begin
  if (new.SQUARE <> old.SQUARE or new.CAD_ZU_ID <> old.CAD_ZU_ID or new.ID <> old.ID) then
    for select ID from PO where ZU_PART_ID = new.ID into :id do
      execute procedure REP_FACT_REFRESH (:id);
end^

create or alter trigger CAD_ZU_AU_FACT for CAD_ZU active after update position 20 as
declare id integer;
begin
  if (new.KZ_SUB_KLKOD <> old.KZ_SUB_KLKOD or new.SQUARE <> old.SQUARE
      or new.SQ_POSTR is distinct from old.SQ_POSTR or new.OCENKA is distinct from old.OCENKA
      or new.ZU_CN_ID <> old.ZU_CN_ID or new.CAD_KV_ID <> old.CAD_KV_ID or new.ID <> old.ID) then
    for select po.ID from ZU_PART p join PO po on po.ZU_PART_ID = p.ID where p.CAD_ZU_ID = new.ID into :id do
      execute procedure REP_FACT_REFRESH (:id);
end^

-- A quarter moved to another district moves the facts of its plots.
create or alter trigger CAD_KV_AU_FACT for CAD_KV active after update position 20 as
declare id integer;
begin
  if (new.CAD_RAION_ID <> old.CAD_RAION_ID or new.ID <> old.ID) then
    for select po.ID from CAD_ZU z join ZU_PART p on p.CAD_ZU_ID = z.ID join PO po on po.ZU_PART_ID = p.ID
         where z.CAD_KV_ID = new.ID into :id do
      execute procedure REP_FACT_REFRESH (:id);
end^

create or alter trigger SUBJECT_AU_FACT for SUBJECT active after update position 20 as
declare id integer;
begin
  if (new.SUB_OPF_ID <> old.SUB_OPF_ID or new.ID <> old.ID) then
    for select ID from PO where SUBJECT_ID = new.ID into :id do
      execute procedure REP_FACT_REFRESH (:id);
end^

set term ; ^

grant select on REP_FACT to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER;
grant all on REP_FACT to role DB_MANAGER;
grant execute on procedure REP_FACT_REBUILD to role DB_MANAGER;

grant select, insert, update, delete on REP_FACT to procedure REP_FACT_PUT;
grant select on DOC_UD to procedure REP_FACT_PUT;
grant select on DOC_UST to procedure REP_FACT_PUT;
grant select on ZU_PART to procedure REP_FACT_PUT;
grant select on CAD_ZU to procedure REP_FACT_PUT;
grant select on CAD_KV to procedure REP_FACT_PUT;
grant select on SUBJECT to procedure REP_FACT_PUT;
grant select, delete on REP_FACT to procedure REP_FACT_REFRESH;
grant select on PO to procedure REP_FACT_REFRESH;
grant execute on procedure REP_FACT_PUT to procedure REP_FACT_REFRESH;
grant select, insert, delete on REP_FACT to procedure REP_FACT_REBUILD;
grant select on PO to procedure REP_FACT_REBUILD;
grant select on DOC_UD to procedure REP_FACT_REBUILD;
grant select on DOC_UST to procedure REP_FACT_REBUILD;
grant select on ZU_PART to procedure REP_FACT_REBUILD;
grant select on CAD_ZU to procedure REP_FACT_REBUILD;
grant select on CAD_KV to procedure REP_FACT_REBUILD;
grant select on SUBJECT to procedure REP_FACT_REBUILD;

grant update, delete on REP_FACT to trigger PO_AIUD_FACT;
grant execute on procedure REP_FACT_PUT to trigger PO_AIUD_FACT;
grant select on PO to trigger DOC_UD_AU_FACT;
grant execute on procedure REP_FACT_REFRESH to trigger DOC_UD_AU_FACT;
grant select on PO to trigger DOC_UST_AU_FACT;
grant execute on procedure REP_FACT_REFRESH to trigger DOC_UST_AU_FACT;
grant select on PO to trigger ZU_PART_AU_FACT;
grant execute on procedure REP_FACT_REFRESH to trigger ZU_PART_AU_FACT;
grant select on PO to trigger CAD_ZU_AU_FACT;
grant select on ZU_PART to trigger CAD_ZU_AU_FACT;
grant execute on procedure REP_FACT_REFRESH to trigger CAD_ZU_AU_FACT;
grant select on PO to trigger CAD_KV_AU_FACT;
grant select on ZU_PART to trigger CAD_KV_AU_FACT;
grant select on CAD_ZU to trigger CAD_KV_AU_FACT;
grant execute on procedure REP_FACT_REFRESH to trigger CAD_KV_AU_FACT;
grant select on PO to trigger SUBJECT_AU_FACT;
grant execute on procedure REP_FACT_REFRESH to trigger SUBJECT_AU_FACT;
