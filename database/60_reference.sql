-- Reference data of the cadastre database: classifiers that are the same in
-- every database of the region and are not replicated. Codes follow the
-- prefix rule: every child code begins with its parent's code.

-- Land categories and subcategories (Земельный кодекс РК, ст. 1).
insert into KZ_MAIN (KLKOD, TEXTNAME) values ('01', 'Земли сельскохозяйственного назначения');
insert into KZ_MAIN (KLKOD, TEXTNAME) values ('02', 'Земли населенных пунктов');
insert into KZ_MAIN (KLKOD, TEXTNAME) values ('03', 'Земли промышленности, транспорта, связи, для нужд космической деятельности, обороны, национальной безопасности и иного несельскохозяйственного назначения');
insert into KZ_MAIN (KLKOD, TEXTNAME) values ('04', 'Земли особо охраняемых природных территорий, земли оздоровительного, рекреационного и историко-культурного назначения');
insert into KZ_MAIN (KLKOD, TEXTNAME) values ('05', 'Земли лесного фонда');
insert into KZ_MAIN (KLKOD, TEXTNAME) values ('06', 'Земли водного фонда');
insert into KZ_MAIN (KLKOD, TEXTNAME) values ('07', 'Земли запаса');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01001', '01', 'земли крестьянских хозяйств');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01002', '01', 'земли сельскохозяйственных предприятий');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01003', '01', 'земли для ведения личного подсобного хозяйства');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01004', '01', 'земли для садоводства и дачного строительства');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01005', '01', 'земли для огородничества');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01006', '01', 'земли для сенокошения и выпаса скота');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01009', '01', 'земли для ведения товарного сельскохозяйственного производства');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01010', '01', 'земли научно-исследовательских и учебных сельскохозяйственных организаций');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01021', '01', 'земли сельскохозяйственного назначения, занятые лесными насаждениями');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01025', '01', 'земли фермерских хозяйств');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01030', '01', 'земли сельскохозяйственного назначения, занятые внутрихозяйственными дорогами и постройками');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('01050', '01', 'земли для отгонного животноводства');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('02001', '02', 'земли для ведения личного подсобного хозяйства в населенных пунктах');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('02002', '02', 'земли для садоводства и дачного строительства в населенных пунктах');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('02003', '02', 'земли для индивидуального жилищного строительства');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('02004', '02', 'земли многоквартирной жилой застройки');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('02005', '02', 'земли общественно-деловой застройки');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('02006', '02', 'земли общего пользования (улицы, площади, скверы, парки)');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('02007', '02', 'земли промышленной и коммунально-складской застройки');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('02008', '02', 'земли транспорта и инженерной инфраструктуры в населенных пунктах');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('02051', '02', 'земли населенных пунктов, занятые лесными насаждениями');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('02062', '02', 'земли, занятые городскими лесами');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('03001', '03', 'земли промышленности');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('03002', '03', 'земли для недропользования');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('03003', '03', 'земли энергетики');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('03004', '03', 'земли для размещения отходов производства и потребления');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('03005', '03', 'земли транспорта');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('03006', '03', 'земли связи, радиовещания, телевидения, информатики');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('03007', '03', 'земли для нужд космической деятельности');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('03008', '03', 'земли иного несельскохозяйственного назначения');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('03011', '03', 'земли промышленно-гражданского строительства вне населенных пунктов');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('03012', '03', 'земли обороны и национальной безопасности');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04001', '04', 'земли государственных природных заповедников');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04002', '04', 'земли государственных национальных природных парков');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04003', '04', 'земли государственных природных резерватов');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04004', '04', 'земли государственных региональных природных парков');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04005', '04', 'земли государственных зоологических парков');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04006', '04', 'земли государственных ботанических садов');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04007', '04', 'земли государственных дендрологических парков');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04008', '04', 'земли государственных природных заказников');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04009', '04', 'земли государственных памятников природы');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04010', '04', 'земли государственных заповедных зон');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04011', '04', 'земли охранных зон особо охраняемых природных территорий');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04012', '04', 'земли особо охраняемых природных территорий местного значения');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04013', '04', 'земли оздоровительного назначения');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04014', '04', 'земли рекреационного назначения');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04015', '04', 'земли историко-культурного назначения');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('04016', '04', 'земли курортов и лечебно-оздоровительных местностей');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('05001', '05', 'земли государственного лесного фонда, покрытые лесом');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('05002', '05', 'земли государственного лесного фонда, не покрытые лесом');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('05003', '05', 'земли частного лесного фонда');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('05013', '05', 'земли лесного фонда, занятые лесными насаждениями особого назначения');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('06001', '06', 'земли, занятые водными объектами');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('06002', '06', 'земли водоохранных зон и полос');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('06003', '06', 'земли водного фонда, занятые лесными насаждениями');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('06004', '06', 'земли, занятые гидротехническими и иными водохозяйственными сооружениями');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('07001', '07', 'земли запаса местных исполнительных органов');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('07002', '07', 'земли специального земельного фонда');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('07003', '07', 'земли запаса, выведенные из оборота');
insert into KZ_SUB (KLKOD, KZ_MAIN_KLKOD, TEXTNAME) values ('07004', '07', 'земли запаса, занятые лесными насаждениями');

-- Land types (угодья), kinds and subkinds.
insert into UG (KLKOD, TEXTNAME) values ('01', 'Сельскохозяйственные угодья');
insert into UG (KLKOD, TEXTNAME) values ('02', 'Леса и лесокустарниковая растительность');
insert into UG (KLKOD, TEXTNAME) values ('03', 'Земли под водой');
insert into UG (KLKOD, TEXTNAME) values ('04', 'Болота');
insert into UG (KLKOD, TEXTNAME) values ('05', 'Земли под застройкой');
insert into UG (KLKOD, TEXTNAME) values ('06', 'Земли под дорогами');
insert into UG (KLKOD, TEXTNAME) values ('07', 'Нарушенные земли');
insert into UG (KLKOD, TEXTNAME) values ('08', 'Пески');
insert into UG (KLKOD, TEXTNAME) values ('09', 'Прочие земли');
insert into UG (KLKOD, TEXTNAME) values ('10', 'Земли под полезащитными лесными полосами');
insert into UG (KLKOD, TEXTNAME) values ('11', 'Земли, находящиеся в стадии мелиоративного строительства');
insert into UG (KLKOD, TEXTNAME) values ('12', 'Земли под питомниками и плодово-ягодными насаждениями вне сельскохозяйственных угодий');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('01001', 'Пашня', '01');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('01002', 'Залежь', '01');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('01003', 'Многолетние насаждения', '01');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('01004', 'Сенокосы', '01');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('01005', 'Пастбища', '01');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('01006', 'Пастбища сезонные', '01');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('01007', 'Приусадебные земли и огороды', '01');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('02001', 'Лесные площади, покрытые лесом', '02');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('02002', 'Лесные площади, не покрытые лесом', '02');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('02003', 'Древесно-кустарниковая растительность', '02');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('03001', 'Реки и ручьи', '03');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('03002', 'Озера и водохранилища', '03');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('03003', 'Каналы и коллекторы', '03');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('04001', 'Болота', '04');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('05001', 'Земли под постройками', '05');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('05002', 'Земли под дворами и площадями', '05');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('06001', 'Автомобильные дороги', '06');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('06002', 'Железные дороги и прочие пути сообщения', '06');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('06003', 'Прогоны и скотопрогонные трассы', '06');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('07001', 'Земли, нарушенные при добыче полезных ископаемых', '07');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('07002', 'Земли, нарушенные при строительстве', '07');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('08001', 'Пески', '08');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('09001', 'Овраги и балки', '09');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('09002', 'Прочие неиспользуемые земли', '09');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('09003', 'Земли под объектами специального назначения', '09');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('10001', 'Полезащитные лесные полосы', '10');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('11001', 'Мелиоративное строительство', '11');
insert into UG_VID (KLKOD, TEXTNAME, UG_KLKOD) values ('12001', 'Питомники', '12');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01001001', 'орошаемая пашня', '01001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01001002', 'богарная пашня', '01001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01001003', 'пашня, используемая под сенокос', '01001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01002001', 'залежь', '01002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01002002', 'орошаемая залежь', '01002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01003001', 'сады', '01003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01003002', 'виноградники', '01003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01003003', 'ягодники', '01003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01003004', 'плодовые питомники', '01003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01004001', 'сенокосы обычные', '01004');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01004002', 'сенокосы улучшенные', '01004');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01004003', 'сенокосы заливные', '01004');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01004004', 'сенокосы орошаемые', '01004');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01005001', 'пастбища обычные', '01005');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01005002', 'пастбища улучшенные', '01005');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01005003', 'пастбища орошаемые', '01005');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01006001', 'пастбища весенне-осенние', '01006');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01006002', 'пастбища летние', '01006');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01006003', 'пастбища зимние', '01006');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01006004', 'пастбища круглогодичные', '01006');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01007001', 'огороды', '01007');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01007002', 'приусадебные участки', '01007');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01007003', 'коллективные сады', '01007');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('01007004', 'дачные участки', '01007');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('02001001', 'леса естественного происхождения', '02001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('02001002', 'лесные культуры', '02001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('02002001', 'вырубки', '02002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('02002002', 'гари', '02002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('02002003', 'редины', '02002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('02003001', 'кустарники', '02003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('02003002', 'лесополосы вне лесного фонда', '02003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('03001001', 'реки', '03001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('03001002', 'ручьи', '03001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('03002001', 'озера', '03002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('03002002', 'водохранилища', '03002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('03002003', 'пруды', '03002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('03003001', 'каналы', '03003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('03003002', 'коллекторы', '03003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('04001001', 'болота низинные', '04001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('04001002', 'болота верховые', '04001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('05001001', 'под жилыми постройками', '05001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('05001002', 'под общественными постройками', '05001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('05001003', 'под производственными постройками', '05001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('05002001', 'дворы', '05002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('05002002', 'площади', '05002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('06001001', 'дороги с твердым покрытием', '06001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('06001002', 'грунтовые дороги', '06001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('06002001', 'железные дороги', '06002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('06002002', 'аэродромы и взлетные полосы', '06002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('06002003', 'трубопроводы', '06002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('06002004', 'линии электропередачи', '06002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('06002005', 'линии связи', '06002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('06002006', 'прочие транспортные коммуникации', '06002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('06003001', 'скотопрогонные трассы', '06003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('07001001', 'карьеры', '07001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('07001002', 'отвалы', '07001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('07002001', 'строительные площадки', '07002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('07002002', 'выемки и насыпи', '07002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('08001001', 'пески барханные', '08001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('08001002', 'пески закрепленные', '08001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09001001', 'овраги', '09001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09001002', 'балки', '09001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002001', 'такыры', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002002', 'пустыри', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002003', 'каменистые россыпи', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002004', 'скалы', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002005', 'оползни', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002006', 'осыпи', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002007', 'земли под кладбищами', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002008', 'свалки', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002009', 'ледники', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002010', 'галечники', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002011', 'солонцы', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002012', 'полигоны', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002013', 'зольные отвалы', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002014', 'отстойники', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002015', 'шламонакопители', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002016', 'хвостохранилища', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002017', 'прочие земли', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002018', 'солончаки', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09002019', 'солонцовые комплексы', '09002');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09003001', 'земли под объектами обороны', '09003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('09003002', 'земли под объектами специального назначения', '09003');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('10001001', 'полезащитные лесные полосы', '10001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('11001001', 'земли в стадии мелиоративного строительства', '11001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('11001002', 'земли в стадии восстановления плодородия', '11001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('12001001', 'лесные питомники', '12001');
insert into UG_PODVID (KLKOD, TEXTNAME, UG_VID_KLKOD) values ('12001002', 'плодово-ягодные насаждения', '12001');

-- Right subtypes: right (2) + form (3) + holding (3) + term (3) + payment (3).
insert into PR_PODVID (KLKOD, TEXTNAME) values ('01001001001001', 'государственная собственность');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('01002001001001', 'частная собственность');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('01002002001001', 'общая долевая собственность');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('01002003001001', 'общая совместная собственность');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02001001001001', 'постоянное землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02001002001001', 'постоянное общее долевое землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02001003001001', 'постоянное общее совместное землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002001001001', 'временное краткосрочное возмездное землепользование (аренда)');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002001001002', 'временное краткосрочное безвозмездное землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002001002001', 'временное долгосрочное возмездное землепользование (аренда)');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002001002002', 'временное долгосрочное безвозмездное землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002002001001', 'временное краткосрочное возмездное общее долевое землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002002001002', 'временное краткосрочное безвозмездное общее долевое землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002002002001', 'временное долгосрочное возмездное общее долевое землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002002002002', 'временное долгосрочное безвозмездное общее долевое землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002003001001', 'временное краткосрочное возмездное общее совместное землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002003001002', 'временное краткосрочное безвозмездное общее совместное землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002003002001', 'временное долгосрочное возмездное общее совместное землепользование');
insert into PR_PODVID (KLKOD, TEXTNAME) values ('02002003002002', 'временное долгосрочное безвозмездное общее совместное землепользование');

-- Types of plot parts; 1 is the whole plot that every new plot receives.
insert into ZU_PART_TYPE (ID, TEXTNAME) values (1, 'Весь участок');
insert into ZU_PART_TYPE (ID, TEXTNAME) values (2, 'Делимая часть');
insert into ZU_PART_TYPE (ID, TEXTNAME) values (3, 'Неделимая часть');
insert into ZU_PART_TYPE (ID, TEXTNAME) values (4, 'Часть под обременением');
insert into ZU_PART_TYPE (ID, TEXTNAME) values (5, 'Часть под сервитутом');
insert into ZU_PART_TYPE (ID, TEXTNAME) values (6, 'Доля в праве общей собственности');

-- Organisational-legal forms. FIZ 1: natural persons; GOS 1: state bodies and
-- enterprises. Form 22 groups holders by these ids: 49, 50, 51, 58, 59, 62
-- (business partnerships and companies), 52 (production cooperatives), 54
-- (republican state enterprises), 21 (state institutions), 22 and 38 (other
-- state enterprises), 53 and 55 (other partnerships).
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (1, 'ФЛ', 'Физическое лицо', 1, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (2, 'ИП', 'Индивидуальный предприниматель', 1, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (3, 'КХ', 'Крестьянское (фермерское) хозяйство', 1, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (4, 'ИГ', 'Иностранный гражданин', 1, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (5, 'ЛБГ', 'Лицо без гражданства', 1, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (10, 'Акимат', 'Местный исполнительный орган (акимат)', 0, 1);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (11, 'ГО', 'Центральный государственный орган', 0, 1);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (12, 'ИЮЛ', 'Иностранное юридическое лицо', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (13, 'ОО', 'Общественное объединение', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (14, 'Фонд', 'Общественный фонд', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (15, 'РО', 'Религиозное объединение', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (16, 'Учреждение', 'Частное учреждение', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (21, 'ГУ', 'Государственное учреждение', 0, 1);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (22, 'ГКП', 'Государственное коммунальное предприятие', 0, 1);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (38, 'РГКП', 'Республиканское государственное казенное предприятие', 0, 1);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (49, 'ТОО', 'Товарищество с ограниченной ответственностью', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (50, 'АО', 'Акционерное общество', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (51, 'ТДО', 'Товарищество с дополнительной ответственностью', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (52, 'ПК', 'Производственный кооператив', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (53, 'ПТ', 'Полное товарищество', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (54, 'РГП', 'Республиканское государственное предприятие', 0, 1);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (55, 'КТ', 'Коммандитное товарищество', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (56, 'ГККП', 'Государственное коммунальное казенное предприятие', 0, 1);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (57, 'ПотК', 'Потребительский кооператив', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (58, 'СПК', 'Сельскохозяйственный производственный кооператив', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (59, 'СХТ', 'Сельскохозяйственное товарищество', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (62, 'АЮЛ', 'Объединение юридических лиц в форме ассоциации (союза)', 0, 0);
insert into SUB_OPF (ID, SHORTNAME, TEXTNAME, FIZ, GOS) values (70, 'НАО', 'Некоммерческое акционерное общество', 0, 0);

-- Identity documents of persons and registration documents of organisations.
insert into UDDOC_TYPE (ID, SHORTNAME, TEXTNAME) values (1, 'Уд. личности', 'Удостоверение личности гражданина Республики Казахстан');
insert into UDDOC_TYPE (ID, SHORTNAME, TEXTNAME) values (2, 'Паспорт', 'Паспорт гражданина Республики Казахстан');
insert into UDDOC_TYPE (ID, SHORTNAME, TEXTNAME) values (3, 'Св-во о рождении', 'Свидетельство о рождении');
insert into UDDOC_TYPE (ID, SHORTNAME, TEXTNAME) values (4, 'Вид на жительство', 'Вид на жительство иностранца в Республике Казахстан');
insert into UDDOC_TYPE (ID, SHORTNAME, TEXTNAME) values (5, 'Уд. лица без гражданства', 'Удостоверение лица без гражданства');
insert into UDDOC_TYPE (ID, SHORTNAME, TEXTNAME) values (6, 'Иностр. паспорт', 'Паспорт иностранного гражданина');
insert into UDDOC_TYPE (ID, SHORTNAME, TEXTNAME) values (7, 'Св-во о гос. регистрации ЮЛ', 'Свидетельство о государственной регистрации юридического лица');
insert into UDDOC_TYPE (ID, SHORTNAME, TEXTNAME) values (8, 'Справка о гос. регистрации ЮЛ', 'Справка о государственной регистрации (перерегистрации) юридического лица');
insert into UDDOC_TYPE (ID, SHORTNAME, TEXTNAME) values (9, 'Св-во ИП', 'Свидетельство о государственной регистрации индивидуального предпринимателя');
insert into UDDOC_TYPE (ID, SHORTNAME, TEXTNAME) values (10, 'Св-во о регистрации КХ', 'Свидетельство о регистрации крестьянского (фермерского) хозяйства');

-- Address types and kinds. A kind's code begins with its type's code. SHORT_POS
-- 0 puts the abbreviation before the name ("ул.Абая"), 1 after it
-- ("Мугалжарский р-н"). Form 22 treats 0202, 0302, 0303, 0404 as towns and
-- 05.., 0304 as rural settlements.
update or insert into ADR_TYPE (KLKOD, TEXTNAME) values ('RO', 'Корень адресной системы') matching (KLKOD);
insert into ADR_TYPE (KLKOD, TEXTNAME) values ('01', 'Регион');
insert into ADR_TYPE (KLKOD, TEXTNAME) values ('02', 'Район, город областного значения');
insert into ADR_TYPE (KLKOD, TEXTNAME) values ('03', 'Округ, город районного значения, поселок');
insert into ADR_TYPE (KLKOD, TEXTNAME) values ('04', 'Внутригородская территория');
insert into ADR_TYPE (KLKOD, TEXTNAME) values ('05', 'Сельский населенный пункт');
insert into ADR_TYPE (KLKOD, TEXTNAME) values ('06', 'Улица');
insert into ADR_TYPE (KLKOD, TEXTNAME) values ('07', 'Дом, участок');
insert into ADR_TYPE (KLKOD, TEXTNAME) values ('08', 'Помещение');
update or insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('ROOT', 'RO', 'ROOT', null, 0) matching (KLKOD);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0101', '01', 'область', 'обл.', 1);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0102', '01', 'город республиканского значения', 'г.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0201', '02', 'район', 'р-н', 1);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0202', '02', 'город областного значения', 'г.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0203', '02', 'район в городе', 'р-н', 1);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0301', '03', 'аульный (сельский) округ', 'а/о', 1);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0302', '03', 'город районного значения', 'г.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0303', '03', 'поселок', 'п.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0304', '03', 'разъезд', 'рзд.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0401', '04', 'микрорайон', 'мкр.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0402', '04', 'жилой массив', 'ж/м', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0403', '04', 'квартал', 'кв-л', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0404', '04', 'поселок в черте города', 'п.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0501', '05', 'село', 'с.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0502', '05', 'аул', 'а.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0503', '05', 'станция', 'ст.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0504', '05', 'зимовка', 'зим.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0601', '06', 'улица', 'ул.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0602', '06', 'проспект', 'пр.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0603', '06', 'переулок', 'пер.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0604', '06', 'бульвар', 'б-р', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0605', '06', 'шоссе', 'ш.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0606', '06', 'площадь', 'пл.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0607', '06', 'тупик', 'туп.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0608', '06', 'проезд', 'пр-д', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0701', '07', 'дом', 'д.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0702', '07', 'корпус', 'корп.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0703', '07', 'строение', 'стр.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0704', '07', 'участок', 'уч.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0801', '08', 'квартира', 'кв.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0802', '08', 'офис', 'оф.', 0);
insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) values ('0803', '08', 'комната', 'ком.', 0);

-- The root of the address tree, id 1 in every database.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from ADR_OBJECT where ID = 1)) then
    insert into ADR_OBJECT (ID, PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD, DB_ID)
    values (1, null, 'Республика Казахстан', 'ROOT', 1);
end^
set term ; ^

