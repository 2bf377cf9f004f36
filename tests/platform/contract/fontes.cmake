# The contract tests of the platform layer, shared by the native build and the Windows one.
set(QEL_CONTRATO_FONTES
    ${CMAKE_CURRENT_LIST_DIR}/Apoio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_caminhos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_pastas_especiais.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_arquivos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_enumeracao.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_processos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_atalhos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_recursos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_identidade.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_protecao.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_nomes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_registro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_versao.cpp)
