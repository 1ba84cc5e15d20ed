-- Procedures and views that present rows as text.
--
-- The text procedures end with one SUSPEND: "select * from P(...)" gives one
-- row, and "execute procedure P ..." returns the same values.

set term ^ ;

-- This database's number.
create procedure MY_DB_NUM returns (RESLT integer)
as
begin
  RESLT = (select cast(PAR_VALUE as integer) from PARAMS where PAR_NAME = 'DB_NUM');
  suspend;
end^

-- A subject's identity documents in one line, e.g.
-- "Удостоверение личности № 012345678 от 01.02.2005, МЮ РК; ...".
create procedure TEXT_OF_UDDOC (VSUBJECT_ID integer) returns (ODOCS_TEXT varchar(1000))
as
declare line varchar(1000);
declare txt varchar(4000) = '';
begin
  for select coalesce(t.TEXTNAME, '') || ' № ' || d.NOMER || ' от ' || DATE_TEXT(d.DATAV)
             || coalesce(', ' || o.TEXTNAME, '')
             || coalesce(cast(case when d.IS_ANN = 1 then ' (утратил силу)' end as varchar(20)), '')
        from UDDOC d
        left join UDDOC_TYPE t on t.ID = d.UDDOC_TYPE_ID
        left join UDDOC_ORG o on o.ID = d.UDDOC_ORG_ID
       where d.SUBJECT_ID = :VSUBJECT_ID
       order by coalesce(d.IS_ANN, 0), d.DATAV, d.ID
        into :line do
  begin
    if (char_length(txt) < 1000) then
    begin
      if (txt <> '') then txt = txt || '; ';
      txt = txt || left(line, 1000);
    end
  end
  ODOCS_TEXT = left(txt, 1000);
  suspend;
end^

-- A plot's encumbrances joined with "; "; empty when it has none.
create procedure TEXT_OF_OBREM (VCAD_ZU_ID integer) returns (OBREM_TEXT varchar(1000))
as
declare line varchar(252);
declare txt varchar(2000) = '';
begin
  for select o.TEXTNAME
        from ZU_OBREM z join OBREM o on o.ID = z.OBREM_ID
       where z.CAD_ZU_ID = :VCAD_ZU_ID
       order by z.ID
        into :line do
  begin
    if (char_length(txt) < 1000) then
    begin
      if (txt <> '') then txt = txt || '; ';
      txt = txt || line;
    end
  end
  OBREM_TEXT = left(txt, 1000);
  suspend;
end^

-- A plot's previous cadastral numbers joined with "; "; empty when none.
create procedure TEXT_OF_PREDCN (VCAD_ZU_ID integer) returns (OPREDCN_TEXT varchar(1000))
as
declare line varchar(15);
declare txt varchar(2000) = '';
begin
  for select trim(PRED_CN) from CAD_ZU_PREDCN
       where CAD_ZU_ID = :VCAD_ZU_ID
       order by ID
        into :line do
  begin
    if (char_length(txt) < 1000) then
    begin
      if (txt <> '') then txt = txt || '; ';
      txt = txt || line;
    end
  end
  OPREDCN_TEXT = left(txt, 1000);
  suspend;
end^

-- The land category and subcategory of a subcategory code:
-- "<category> / <subcategory>"; empty for an unknown code.
create procedure GET_KZ_TEXT (VKLKOD varchar(5)) returns (KZ_TEXT varchar(1000))
as
begin
  KZ_TEXT = '';
  select coalesce(m.TEXTNAME || ' / ', '') || s.TEXTNAME
    from KZ_SUB s left join KZ_MAIN m on m.KLKOD = s.KZ_MAIN_KLKOD
   where s.KLKOD = :VKLKOD
    into :KZ_TEXT;
  KZ_TEXT = coalesce(KZ_TEXT, '');
  suspend;
end^

set term ; ^

-- Full number of a quarter: region-district-quarter.
create view VCAD_KV_NOM (ID, FULL_CAD_NUM) as
select k.ID,
       cast(coalesce(o.CADNUM, (select CADNUM from CAD_OBL where ID = 1)) || '-' || r.CADNUM || '-' || k.CADNUM
            as char(10))
  from CAD_KV k
  join CAD_RAION r on r.ID = k.CAD_RAION_ID
  left join CAD_OBL o on o.ID = r.CAD_OBL_ID;

-- Full number of a plot (kept in CAD_ZU.FULL_CADNUM).
create view VCAD_ZU_NOM (ID, FULL_CAD_NUM) as
select ID, FULL_CADNUM from CAD_ZU;

-- A subject's name: a person's surname, first name and patronymic; an
-- organisation's name after its legal form's short name.
create view SUB_NAME (SUB_ID, FULL_NAME) as
select s.ID,
       cast(case when coalesce(f.FIZ, 1) = 1
                 then trim(s.FAM_NAIM || coalesce(' ' || nullif(trim(s.IM), ''), '')
                           || coalesce(' ' || nullif(trim(s.OTCH), ''), ''))
                 else trim(coalesce(nullif(trim(f.SHORTNAME), '') || ' ', '') || s.FAM_NAIM) end
            as varchar(252))
  from SUBJECT s
  left join SUB_OPF f on f.ID = s.SUB_OPF_ID;

-- A title document in one line: "<type> № <number> от <dd.mm.yyyy>, <issuer>".
create view V_DOC_UST (ID, DOC) as
select d.ID,
       cast(coalesce(t.SHORTNAME, '') || ' № ' || d.NOMER || ' от '
            || lpad(extract(day from d.DATAV), 2, '0') || '.' || lpad(extract(month from d.DATAV), 2, '0')
            || '.' || extract(year from d.DATAV)
            || coalesce(', ' || o.TEXTNAME, '')
            as varchar(400))
  from DOC_UST d
  left join DOC_UST_TYPE t on t.ID = d.DOC_UST_TYPE_ID
  left join DOC_UST_ORG o on o.ID = d.DOC_UST_ORG_ID;

-- A certifying document in one line, the same layout.
create view V_DOC_UD (ID, DOC) as
select d.ID,
       cast(coalesce(t.SHORTNAME, '') || ' № ' || d.NOMER || ' от '
            || lpad(extract(day from d.DATAV), 2, '0') || '.' || lpad(extract(month from d.DATAV), 2, '0')
            || '.' || extract(year from d.DATAV)
            || coalesce(', ' || o.TEXTNAME, '')
            as varchar(400))
  from DOC_UD d
  left join DOC_UD_TYPE t on t.ID = d.DOC_UD_TYPE_ID
  left join DOC_UD_ORG o on o.ID = d.DOC_UD_ORG_ID;

commit;
