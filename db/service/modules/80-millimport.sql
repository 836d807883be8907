-- The shipment register import in the demo metadata: a service command of the
-- main window for every group, run from qv_millimport. Loaded after demo.sql.

insert into qvExtensions (extKind, gid, extOrder, img_code, entity_code, qvExtName, qvExtDll, qvExtGUID, qvExtHint,
    qvExtParam1, qvExtParam2, addSpliter)
values ('C', null, 80, null, null, 'Импорт данных о отгрузке', 'qv_millimport.so',
    '{1641BB57-5A87-4FA3-8B25-2FDA3BCFAB9A}', 'Импорт данных о отгрузке', null, null, 'N');
